// Host system information and drive PCI information, against fake host trees.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <regex>

#include "fake_host_tree.h"
#include "log_capture.h"
#include "vorn_linux.h"

using testing::ElementsAre;
using testing::UnorderedElementsAre;
using vorn_test::FakeHostTree;
using vorn_test::NvmeNamespace;
using vorn_test::PciDevice;
using vorn_test::ScopedRootPrefix;

namespace {

// The eight names read from the drive's own PCI device. With the three root-port names below they
// make the eleven parameters of a reading whose drive bus has a matching bridge; only the eight
// stand when no bridge leads to that bus.
const std::vector<std::string> PCI_PARAMETERS = {
    "PCI Device ID", "PCI Rated Width", "PCI Width", "PCI Rated Bandwidth", "PCI Bandwidth", "PCI Rated Speed",
    "PCI Speed", "PCI Location"};
const std::vector<std::string> ROOT_PARAMETERS = {"Root PCI Vendor ID", "Root PCI Device ID", "Root PCI Location"};

// 1000.2 * 10^9 bytes, 500.1 * 10^9 bytes in 512-byte sectors.
const char* const SECTORS_1000GB = "1953515625";
// 976757813 × 512 = 500,100,000,256 bytes, the sector count of 500.1 × 10^9 bytes rounded up by
// half a sector; a drive line shows it as 500GB.
const char* const SECTORS_500GB = "976757813";

// A bridge whose secondary bus number is the text the reader matches against the drive's bus,
// written as decimal. Its vendor and device ids are the values the Root PCI Vendor ID and Device
// ID parameters are expected to show.
PciDevice RootPort(const std::string& address, const std::string& secondaryBus) {
    PciDevice port;
    port.address = address;
    port.vendor = "0x8086";
    port.device = "0x1901";
    port.secondaryBusNumber = secondaryBus;
    return port;
}

// A drive's PCI device; an empty parent is used where the root port must be found by its secondary
// bus alone. The vendor id chooses the vendor name that starts the drive line, for example
// "0x144d" gives "Samsung" in DriveLines.
PciDevice Drive(const std::string& address, const std::string& parent) {
    PciDevice drive;
    drive.address = address;
    drive.parent = parent;
    drive.vendor = "0x144d";
    drive.device = "0xa80a";
    return drive;
}

// The controller is the block name up to its last 'n': for "nvme0n1", rfind gives 5, so the
// controller is "nvme0". Every namespace of one controller therefore shares one drive number in
// the nvme list.
NvmeNamespace Namespace(const std::string& block, const std::string& address, const std::string& model,
                        const std::string& sectors) {
    NvmeNamespace ns;
    ns.blockName = block;
    ns.controller = block.substr(0, block.rfind('n'));
    ns.pciAddress = address;
    ns.model = model;
    ns.sizeSectors = sectors;
    return ns;
}

// Reads the system information with file reads redirected into the tree while the prefix object
// lives. EXPECT rather than ASSERT lets the document be returned and checked even when the status
// is not 0.
Json::Value Read(const FakeHostTree& tree, const std::string& drive) {
    ScopedRootPrefix root(tree);
    Json::Value info;
    EXPECT_EQ(vorn::GetSystemInfo(info, drive, false), 0);
    return info;
}

// Collects the nvme list as plain strings; a missing list gives an empty vector.
std::vector<std::string> NvmeList(const Json::Value& info) {
    std::vector<std::string> lines;
    for (const Json::Value& line : info["_metadata"]["system"]["nvme list"]) lines.push_back(line.asString());
    return lines;
}

// "<absent>" keeps a parameter that was never added apart from one whose value is the text "N/A".
std::string Value(const Json::Value& info, const std::string& name) {
    const Json::Value& entry = info["nvme"]["parameters"][name];
    return entry.isNull() ? "<absent>" : entry["value"].asString();
}

// A host with one drive 0 at 0000:01:00.0 behind the root port 0000:00:01.1.
class OneDriveHost : public testing::Test {
protected:
    // The drive is only built here, not added to the tree, so each test can set its link fields
    // before ReadWith adds it. The root port's secondary bus "1" matches the drive's bus 01.
    void SetUp() override {
        tree_.AddHostFiles();
        tree_.AddPciDevice(RootPort("0000:00:01.1", "1"));
        drive_ = Drive("0000:01:00.0", "0000:00:01.1");
    }
    // The model's trailing spaces are dropped in the drive line, which reads "Samsung SSD 1TB
    // 1000GB".
    Json::Value ReadWith(const PciDevice& drive) {
        tree_.AddPciDevice(drive);
        tree_.AddNvmeNamespace(Namespace("nvme0n1", drive.address, "Samsung SSD 1TB  ", SECTORS_1000GB));
        return Read(tree_, "0");
    }

    FakeHostTree tree_;
    PciDevice drive_;
};

}  // namespace

// "sda" and "loop0" are block devices that are not NVMe namespaces, so the nvme list still holds
// one line. getMemberNames gives the names in sorted order, which is the order listed.
TEST_F(OneDriveHost, SystemMembersAndDriveLine) {
    vorn_test::LogCapture log(plog::debug);
    tree_.AddBlockDevice("sda").AddBlockDevice("loop0");
    const Json::Value info = ReadWith(drive_);
    const Json::Value& system = info["_metadata"]["system"];
    EXPECT_EQ(system.getMemberNames(),
              (std::vector<std::string>{"bios version", "date", "hostname", "manufacturer", "model", "nvme list", "os",
                                        "os version", "username", "uuid", "working directory"}));
    // Passing one byte less than the buffer keeps its last byte zero, so the name stays terminated
    // even if it is cut short.
    char hostname[256] = {};
    ASSERT_EQ(::gethostname(hostname, sizeof(hostname) - 1), 0);
    EXPECT_EQ(system["hostname"], hostname);
    EXPECT_EQ(system["username"], "NA");
    EXPECT_EQ(system["working directory"], "NA");
    // The date carries milliseconds and may end in " DST".
    EXPECT_TRUE(std::regex_match(system["date"].asString(),
                                 std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}( DST)?)")));
    EXPECT_EQ(system["os"], "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(system["os version"], "12 (bookworm)");
    EXPECT_EQ(system["bios version"], "1.2.3");
    EXPECT_EQ(system["manufacturer"], "Example Boards Inc.");
    EXPECT_EQ(system["model"], "Example Server 100");
    EXPECT_EQ(system["uuid"], "0f1e2d3c4b5a69788796a5b4c3d2e1f0");
    ASSERT_EQ(system["nvme list"].size(), 1u);
    EXPECT_EQ(system["nvme list"][0], "DRIVE 0 : Samsung SSD 1TB 1000GB");

    // The first four debug messages come in this order, and the last one reports how long the
    // reading took.
    EXPECT_EQ(log.Messages(plog::debug)[0], "Date:              " + system["date"].asString());
    EXPECT_EQ(log.Messages(plog::debug)[1], "Hostname:          " + system["hostname"].asString());
    EXPECT_EQ(log.Messages(plog::debug)[2], "User:              NA");
    EXPECT_EQ(log.Messages(plog::debug)[3], "Working Directory: NA");
    EXPECT_THAT(log.Messages(plog::debug).back(), testing::StartsWith("System info read in "));
}

TEST_F(OneDriveHost, ElevenPciParametersOfDriveAndRootPort) {
    drive_.maxLinkSpeed = "16.0 GT/s PCIe";
    drive_.maxLinkWidth = "4";
    drive_.currentLinkSpeed = "8.0 GT/s PCIe";
    drive_.currentLinkWidth = "4";
    vorn_test::LogCapture log(plog::verbose);
    const Json::Value info = ReadWith(drive_);
    const Json::Value& parameters = info["nvme"]["parameters"];
    EXPECT_EQ(parameters.size(), 11u);
    // Worked values: the rated 16.0 GT/s on 4 lanes gives 64.0 GT/s, and the current 8.0 GT/s on 4
    // lanes gives 32.0 GT/s. Address 0000:01:00.0 gives bus 1, device 0, function 0. The device
    // id's hex digits are upper-cased while its "0x" stays. Only the root location ends in a
    // space.
    const std::pair<const char*, const char*> expected[] = {
        {"PCI Device ID", "0xA80A"},
        {"PCI Rated Width", "x4"},
        {"PCI Width", "x4"},
        {"PCI Rated Bandwidth", "64.0 GT/s"},
        {"PCI Bandwidth", "32.0 GT/s"},
        {"PCI Rated Speed", "Gen4 16.0GT/s"},
        {"PCI Speed", "Gen3 8.0GT/s"},
        {"PCI Location", "Bus 1, device 0, function 0"},
        {"Root PCI Vendor ID", "0x8086"},
        {"Root PCI Device ID", "0x1901"},
        {"Root PCI Location", "Bus 0, device 1, function 1 "},
    };
    for (const auto& [name, value] : expected) {
        SCOPED_TRACE(name);
        EXPECT_EQ(parameters[name]["name"], name);
        EXPECT_EQ(parameters[name]["value"], value);
        EXPECT_EQ(parameters[name]["source"], "Calculated");
        EXPECT_EQ(parameters[name]["description"], PARAMETER_INFO.at(name).description);
    }
    // Added in this order: the drive's link, its location, then the root port.
    std::vector<std::string> added;
    // rfind with a start of 0 is a prefix test, so only the "Adding parameter" messages are kept,
    // in the order they were logged.
    for (const std::string& message : log.Messages(plog::verbose)) {
        if (message.rfind("Adding parameter '", 0) == 0) added.push_back(message);
    }
    std::vector<std::string> inOrder;
    for (const auto& [name, value] : expected) {
        inOrder.push_back(std::string("Adding parameter '") + name + "' = " + value);
    }
    EXPECT_EQ(added, inOrder);
}

TEST_F(OneDriveHost, LinkWidthSpeedAndBandwidthTexts) {
    struct Case {
        std::optional<std::string> maxSpeed, maxWidth, speed, width;
        const char *ratedWidth, *currentWidth, *ratedBandwidth, *bandwidth, *ratedSpeed, *currentSpeed;
    };
    const std::optional<std::string> none;
    // Worked values: 32.0 GT/s on 16 lanes gives 512.0 GT/s and Gen5; 5.0 GT/s on 1 lane gives
    // Gen2. A current width of 0 gives 0.0 GT/s while the speed text still gives Gen1.
    const Case cases[] = {
        {"16.0 GT/s PCIe", "4", "16.0 GT/s PCIe", "2", "x4", "x2", "64.0 GT/s", "32.0 GT/s", "Gen4 16.0GT/s",
         "Gen4 16.0GT/s"},
        {"32.0 GT/s PCIe", "16", "5.0 GT/s PCIe", "1", "x16", "x1", "512.0 GT/s", "5.0 GT/s", "Gen5 32.0GT/s",
         "Gen2 5.0GT/s"},
        {"2.5 GT/s PCIe", "1", "2.5 GT/s PCIe", "0", "x1", "x0", "2.5 GT/s", "0.0 GT/s", "Gen1 2.5GT/s",
         "Gen1 2.5GT/s"},
        // A faster link or another text form: bandwidth from the number, no Gen text.
        {"64.0 GT/s PCIe", "4", "8.0 GT/s", "4", "x4", "x4", "256.0 GT/s", "32.0 GT/s", "N/A", "N/A"},
        // A virtual machine's link: "Unknown" speed converts to nothing.
        {"Unknown", "255", "Unknown", "255", "x255", "x255", "N/A", "N/A", "N/A", "N/A"},
        // No link files at all (conventional PCI, some virtual devices).
        {none, none, none, none, "xN/A", "xN/A", "N/A", "N/A", "N/A", "N/A"},
    };
    // Each case uses a fresh tree without the host files, because only the drive's PCI files and
    // its namespace are read here.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxSpeed.value_or("<none>") + " / " + c.speed.value_or("<none>"));
        FakeHostTree tree;
        tree.AddPciDevice(RootPort("0000:00:01.1", "1"));
        PciDevice drive = Drive("0000:01:00.0", "0000:00:01.1");
        drive.maxLinkSpeed = c.maxSpeed;
        drive.maxLinkWidth = c.maxWidth;
        drive.currentLinkSpeed = c.speed;
        drive.currentLinkWidth = c.width;
        tree.AddPciDevice(drive).AddNvmeNamespace(Namespace("nvme0n1", drive.address, "SSD", SECTORS_1000GB));
        const Json::Value info = Read(tree, "0");
        EXPECT_EQ(Value(info, "PCI Rated Width"), c.ratedWidth);
        EXPECT_EQ(Value(info, "PCI Width"), c.currentWidth);
        EXPECT_EQ(Value(info, "PCI Rated Bandwidth"), c.ratedBandwidth);
        EXPECT_EQ(Value(info, "PCI Bandwidth"), c.bandwidth);
        EXPECT_EQ(Value(info, "PCI Rated Speed"), c.ratedSpeed);
        EXPECT_EQ(Value(info, "PCI Speed"), c.currentSpeed);
        // The reading goes on to the location and the root port.
        EXPECT_EQ(Value(info, "PCI Location"), "Bus 1, device 0, function 0");
        EXPECT_EQ(Value(info, "Root PCI Location"), "Bus 0, device 1, function 1 ");
    }
}

// The address fields are hexadecimal and the output is decimal: 3a is 58, 1f is 31 and 1c is 28.
// The root port is the bridge whose secondary bus text equals the drive's bus in decimal. So bus
// 0x10 (16) does not match a bridge whose text is "10", and the three root parameters are then
// left out.
TEST(SystemInfo, LocationsAndRootPortSearch) {
    struct Case {
        const char* name;
        const char* driveAddress;
        std::vector<std::pair<std::string, std::string>> bridges;  // address, secondary bus
        const char* location;
        const char* rootLocation;
    };
    const Case cases[] = {
        {"hexadecimal fields, decimal output", "0000:3a:00.0", {{"0000:00:03.0", "58"}},
         "Bus 58, device 0, function 0", "Bus 0, device 3, function 0 "},
        {"device and function", "0000:02:1f.7", {{"0000:00:1c.4", "2"}}, "Bus 2, device 31, function 7",
         "Bus 0, device 28, function 4 "},
        {"bus 0 has no bridge to it", "0000:00:04.0", {{"0000:00:01.0", "1"}}, "Bus 0, device 4, function 0",
         "<absent>"},
        {"secondary bus compared as decimal text", "0000:10:00.0", {{"0000:00:01.0", "10"}},
         "Bus 16, device 0, function 0", "<absent>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHostTree tree;
        for (const auto& [address, bus] : c.bridges) tree.AddPciDevice(RootPort(address, bus));
        // The empty parent shows that the root port is found by the secondary-bus search, not
        // through the drive's parent link.
        const PciDevice drive = Drive(c.driveAddress, "");
        tree.AddPciDevice(drive).AddNvmeNamespace(Namespace("nvme0n1", drive.address, "SSD", SECTORS_1000GB));
        const Json::Value info = Read(tree, "0");
        EXPECT_EQ(Value(info, "PCI Location"), c.location);
        EXPECT_EQ(Value(info, "Root PCI Location"), c.rootLocation);
        EXPECT_EQ(info["nvme"]["parameters"].size(), std::string(c.rootLocation) == "<absent>" ? 8u : 11u);
    }
}

// Both bridges, in domains 0000 and 0001, name secondary bus 1, and the domain is not compared.
// Whichever is listed last supplies all three root values, so either pairing passes but a mix of
// the two does not.
TEST(SystemInfo, BridgesOfEveryDomainMatchAndOneStands) {
    FakeHostTree tree;
    tree.AddPciDevice(RootPort("0000:00:01.0", "1"));
    PciDevice other = RootPort("0001:00:02.0", "1");
    other.device = "0x1902";
    tree.AddPciDevice(other);
    const PciDevice drive = Drive("0000:01:00.0", "0000:00:01.0");
    tree.AddPciDevice(drive).AddNvmeNamespace(Namespace("nvme0n1", drive.address, "SSD", SECTORS_1000GB));
    const Json::Value info = Read(tree, "0");
    // The last in listing order stands; the three values come from one bridge.
    const std::string location = Value(info, "Root PCI Location");
    const std::string device = Value(info, "Root PCI Device ID");
    EXPECT_TRUE((location == "Bus 0, device 1, function 0 " && device == "0x1901") ||
                (location == "Bus 0, device 2, function 0 " && device == "0x1902"))
        << location << " / " << device;
}

// No PCI device is added at these addresses, so the vendor lookup fails and the line says
// "Unknown". An address whose bus, device or function cannot be parsed gives the location "N/A"
// and no root port, and the reading still returns 0.
TEST(SystemInfo, MalformedAddressesAndIdsNeverFail) {
    struct Case {
        const char* address;
        const char* location;
    };
    const Case cases[] = {{"", "N/A"}, {"0000", "N/A"}, {"0000:0", "N/A"}, {"0000:01:00", "N/A"},
                          {"0000:zz:00.0", "N/A"}, {"0000:01:00.", "N/A"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("address '") + c.address + "'");
        FakeHostTree tree;
        tree.AddPciDevice(RootPort("0000:00:01.0", "1"));
        tree.AddNvmeNamespace(Namespace("nvme0n1", c.address, "SSD", SECTORS_1000GB));
        const Json::Value info = Read(tree, "0");
        EXPECT_EQ(Value(info, "PCI Location"), c.location);
        EXPECT_EQ(Value(info, "PCI Device ID"), "NxA");  // no device file: "N/A" given the id's 'x'
        EXPECT_EQ(Value(info, "Root PCI Location"), "<absent>");
        EXPECT_EQ(info["_metadata"]["system"]["nvme list"][0], "DRIVE 0 : Unknown SSD 1000GB");
    }

    // An id file that exists but is empty gives "N/A", unlike the missing file above.
    FakeHostTree tree;
    PciDevice drive = Drive("0000:01:00.0", "");
    drive.device = "";
    tree.AddPciDevice(drive).AddNvmeNamespace(Namespace("nvme0n1", drive.address, "SSD", SECTORS_1000GB));
    EXPECT_EQ(Value(Read(tree, "0"), "PCI Device ID"), "N/A");  // an empty id file
}

// Selecting drive "5" matches no controller, so only the nvme list is built. Each line starts with
// the vendor name from the vendor id. The model then follows, with its first case-insensitive
// occurrence of that name removed and its trailing spaces trimmed. The size comes last unless the
// model already ends with it. A model made only of the vendor name leaves two spaces, and a size
// that is not a number gives "N/A".
TEST(SystemInfo, DriveLines) {
    struct Case {
        const char* name;
        const char* vendorId;
        const char* model;
        const char* sectors;
        const char* line;
    };
    const Case cases[] = {
        {"vendor taken out, size appended", "0x144d", "Samsung SSD 1TB   ", SECTORS_1000GB,
         "DRIVE 0 : Samsung SSD 1TB 1000GB"},
        {"vendor taken out whatever its case", "0x144d", "SAMSUNG SSD 500GB", SECTORS_500GB,
         "DRIVE 0 : Samsung SSD 500GB"},
        {"model already states the size", "0x1c5c", "Platinum P41 500GB", SECTORS_500GB,
         "DRIVE 0 : SK Hynix Platinum P41 500GB"},
        {"only the first occurrence", "0x8086", "intel Intel SSD", SECTORS_1000GB,
         "DRIVE 0 : Intel Intel SSD 1000GB"},
        {"model of the vendor name only", "0x144d", "Samsung", SECTORS_1000GB, "DRIVE 0 : Samsung  1000GB"},
        {"vendor not in the table", "0x1e0f", "KIOXIA EXCERIA", SECTORS_1000GB,
         "DRIVE 0 : Unknown KIOXIA EXCERIA 1000GB"},
        {"zero sectors", "0x144d", "SSD", "0", "DRIVE 0 : Samsung SSD 0GB"},
        {"rounded to the nearest gigabyte", "0x144d", "SSD", "1953124", "DRIVE 0 : Samsung SSD 1GB"},
        {"a size that is no number", "0x144d", "SSD", "unknown", "DRIVE 0 : Samsung SSD N/A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHostTree tree;
        PciDevice drive = Drive("0000:01:00.0", "");
        drive.vendor = c.vendorId;
        tree.AddPciDevice(drive).AddNvmeNamespace(Namespace("nvme0n1", drive.address, c.model, c.sectors));
        const Json::Value info = Read(tree, "5");
        EXPECT_THAT(NvmeList(info), ElementsAre(c.line));
        EXPECT_FALSE(info.isMember("nvme"));  // drive 0 is not the selected one
    }
}

// The size of a drive line in whole GB of 512-byte sectors: just below, at and
// just above one GB (1,953,125 sectors), and on both sides of half a GB and
// of 999.5 GB, where the text rounds up to its next figure.
TEST(SystemInfo, DriveLineSizeAtTheGigabyteBoundaries) {
    // Each line rounds bytes to the nearest 10^9: 1953124 × 512 = 999,999,488 gives 1GB.
    // 1952148437 × 512 = 999,499,999,744 gives 999GB, while one more sector, 999,500,000,256
    // bytes, gives 1000GB.
    const struct {
        const char* sectors;
        const char* line;
    } cases[] = {
        {"976562", "DRIVE 0 : Samsung SSD 0GB"},  // 499,999,744 bytes
        {"976563", "DRIVE 0 : Samsung SSD 1GB"},  // 500,000,256 bytes
        {"1953124", "DRIVE 0 : Samsung SSD 1GB"},
        {"1953125", "DRIVE 0 : Samsung SSD 1GB"},
        {"1953126", "DRIVE 0 : Samsung SSD 1GB"},
        {"1952148437", "DRIVE 0 : Samsung SSD 999GB"},
        {"1952148438", "DRIVE 0 : Samsung SSD 1000GB"},
        {"1953125000", "DRIVE 0 : Samsung SSD 1000GB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sectors);
        FakeHostTree tree;
        const PciDevice drive = Drive("0000:01:00.0", "");
        tree.AddPciDevice(drive).AddNvmeNamespace(Namespace("nvme0n1", drive.address, "SSD", c.sectors));
        EXPECT_THAT(NvmeList(Read(tree, "5")), ElementsAre(c.line));
    }
}

// The two namespaces of nvme0 each add a line with drive number 0, and "sda" and "dm-0" add none.
// The list's order is not checked. The second vendor's name is removed from "SK hynix P41"
// whatever its case, so the line reads "SK Hynix P41".
TEST(SystemInfo, SeveralDrivesNamespacesAndOtherDisks) {
    FakeHostTree tree;
    tree.AddPciDevice(RootPort("0000:00:01.0", "1"));
    PciDevice first = Drive("0000:01:00.0", "0000:00:01.0");
    first.maxLinkWidth = "4";
    tree.AddPciDevice(first);
    tree.AddNvmeNamespace(Namespace("nvme0n1", first.address, "Samsung SSD A", SECTORS_1000GB));
    tree.AddNvmeNamespace(Namespace("nvme0n2", first.address, "Samsung SSD A", SECTORS_500GB));
    PciDevice second = Drive("0000:3a:00.0", "");
    second.vendor = "0x1c5c";
    tree.AddPciDevice(second);
    tree.AddNvmeNamespace(Namespace("nvme1n1", second.address, "SK hynix P41", SECTORS_500GB));
    tree.AddBlockDevice("sda").AddBlockDevice("dm-0");

    const Json::Value info = Read(tree, "0");
    EXPECT_THAT(NvmeList(info), UnorderedElementsAre("DRIVE 0 : Samsung SSD A 1000GB", "DRIVE 0 : Samsung SSD A 500GB",
                                                     "DRIVE 1 : SK Hynix P41 500GB"));
    EXPECT_EQ(Value(info, "PCI Location"), "Bus 1, device 0, function 0");
    EXPECT_EQ(Value(info, "Root PCI Vendor ID"), "0x8086");

    // The drive number is compared as text: "00" selects nothing.
    EXPECT_FALSE(Read(tree, "00").isMember("nvme"));
    // Drive 1 sits at 0000:3a:00.0, so its location is bus 58.
    EXPECT_EQ(Value(Read(tree, "1"), "PCI Location"), "Bus 58, device 0, function 0");
}

// The stale line shows that the list is replaced, not appended to. With no host files, the six
// system members fall back to "N/A", and the call with true still returns 0.
TEST(SystemInfo, BareHostGivesNotAvailableAndAnEmptyList) {
    FakeHostTree tree;
    tree.Directory("/sys/block");
    tree.AddBlockDevice("sda");
    Json::Value info;
    info["_metadata"]["system"]["nvme list"].append("stale line");
    {
        ScopedRootPrefix root(tree);
        EXPECT_EQ(vorn::GetSystemInfo(info, "0", true), 0);
    }
    const Json::Value& system = info["_metadata"]["system"];
    for (const char* key : {"os", "os version", "bios version", "manufacturer", "model", "uuid"}) {
        EXPECT_EQ(system[key], "N/A") << key;
    }
    EXPECT_TRUE(system["nvme list"].isArray());
    EXPECT_EQ(system["nvme list"].size(), 0u);
    EXPECT_FALSE(info.isMember("nvme"));

    // A block-device directory that cannot be listed is the file system's error.
    tree.Remove("/sys/block");
    // This prefix lasts to the end of the test, so the throwing call reads the tree with
    // /sys/block removed.
    ScopedRootPrefix root(tree);
    EXPECT_THROW(vorn::GetSystemInfo(info, "0", false), std::filesystem::filesystem_error);
}

// With no address file there is no PCI device to read. The location becomes "N/A", the width
// "xN/A", and the line's vendor "Unknown".
TEST(SystemInfo, ControllerWithoutPciDevice) {
    FakeHostTree tree;
    NvmeNamespace fabrics = Namespace("nvme0n1", "", "Linux", SECTORS_1000GB);
    fabrics.pciAddress = std::nullopt;  // no address file
    tree.AddNvmeNamespace(fabrics);
    const Json::Value info = Read(tree, "0");
    EXPECT_EQ(info["_metadata"]["system"]["nvme list"][0], "DRIVE 0 : Unknown Linux 1000GB");
    EXPECT_EQ(Value(info, "PCI Location"), "N/A");
    EXPECT_EQ(Value(info, "PCI Width"), "xN/A");
}
