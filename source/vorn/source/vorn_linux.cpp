#include "vorn_linux.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <limits>
#include <optional>
#include <sstream>

#include "vorn.h"
#include "vorn_log.h"
#include "vorn_nvme.h"

namespace fs = std::filesystem;

namespace {

const std::string BLOCK_DIRECTORY = "/sys/block/";
const std::string NVME_BLOCK_PREFIX = "/sys/block/nvme";
const std::string PCI_DEVICES_DIRECTORY = "/sys/bus/pci/devices/";

std::string& RootPrefix() {
    static std::string prefix;
    return prefix;
}

// One NVMe block device of /sys/block/: its path as the system names it
// ("/sys/block/nvme0n1") and its drive number text ("0").
struct NvmeBlockDevice {
    std::string path;
    std::string drive;
};

// The entries of /sys/block/ whose path begins with "/sys/block/nvme", in
// listing order. The drive number is the rest of the path cut before its
// first 'n'. Throws the file system error when the directory cannot be listed.
std::vector<NvmeBlockDevice> ListNvmeBlockDevices() {
    std::vector<NvmeBlockDevice> devices;
    for (const fs::directory_entry& entry : fs::directory_iterator(vorn::RootPath(BLOCK_DIRECTORY))) {
        const std::string path = BLOCK_DIRECTORY + entry.path().filename().string();
        if (path.compare(0, NVME_BLOCK_PREFIX.size(), NVME_BLOCK_PREFIX) != 0) continue;
        std::string drive = path.substr(NVME_BLOCK_PREFIX.size());
        const std::string::size_type n = drive.find('n');
        if (n != std::string::npos) drive.erase(n);
        devices.push_back({path, drive});
    }
    return devices;
}

// The value of the last line of an os-release file that begins with key: the
// text between the first two double quotes (all after the first quote when
// there is only one, the whole line when there is none).
std::string GetOsReleaseValue(const std::string& path, const std::string& key) {
    std::string result = "N/A";
    try {
        std::ifstream file(vorn::RootPath(path));
        if (!file.is_open()) return result;
        std::string line;
        while (std::getline(file, line)) {
            if (line.compare(0, key.size(), key) != 0) continue;
            const std::string::size_type first = line.find('"');
            if (first == std::string::npos) {
                result = line;
                continue;
            }
            const std::string::size_type second = line.find('"', first + 1);
            result = line.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
        }
    } catch (...) {
        // A host fact never fails: what was read so far stands.
    }
    return result;
}

// ---------------------------------------------------------------------------
// Guarded conversions of host texts. Each reads the leading number as the
// standard conversions do and gives nothing where those would throw (no
// number, out of range) or where the number is not finite.
// ---------------------------------------------------------------------------
template <typename Floating>
std::optional<Floating> ToLeadingFloating(const std::string& text, Floating (*convert)(const char*, char**)) {
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const Floating value = convert(begin, &end);
    if (end == begin || errno == ERANGE || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<long double> ToLeadingLongDouble(const std::string& text) { return ToLeadingFloating(text, std::strtold); }
std::optional<float> ToLeadingFloat(const std::string& text) { return ToLeadingFloating(text, std::strtof); }

std::optional<int> ToLeadingInt(const std::string& text, int base) {
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(begin, &end, base);
    if (end == begin || errno == ERANGE || value < std::numeric_limits<int>::min() ||
        value > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(value);
}

// The capacity of a block device from its count of 512-byte sectors, in
// whole decimal gigabytes: "500GB"; "N/A" when the count is no number.
std::string SizeText(const std::string& sectors) {
    const std::optional<long double> count = ToLeadingLongDouble(sectors);
    if (!count) return "N/A";
    const long double gigabytes = *count / 1000 / 1000 / 1000 * 512;
    std::ostringstream text;
    text << std::fixed << std::setprecision(0) << gigabytes << "GB";
    return text.str();
}

// A PCI vendor or device id as sysfs writes it ("0xabcd"), upper-cased with
// the 'x' kept: "0xABCD". A text too short to hold "0x" gives "N/A".
std::string IdText(std::string id) {
    if (id.size() < 2) return "N/A";
    vorn::UpperCase(id);
    id[1] = 'x';
    return id;
}

// Bus, device and function of a PCI address text "domain:bus:device.function"
// (hexadecimal fields): the bus is the two characters after the first ':', the
// device the two starting four places after it, the function all after the
// first '.'. Nothing when the text is too short or a field is no number.
struct PciAddress {
    int bus = 0;
    int device = 0;
    int function = 0;
};

std::optional<PciAddress> ParsePciAddress(const std::string& address) {
    const std::string::size_type colon = address.find(':');
    const std::string::size_type dot = address.find('.');
    if (colon == std::string::npos || dot == std::string::npos || colon + 4 > address.size()) return std::nullopt;
    const std::optional<int> bus = ToLeadingInt(address.substr(colon + 1, 2), 16);
    const std::optional<int> device = ToLeadingInt(address.substr(colon + 4, 2), 16);
    const std::optional<int> function = ToLeadingInt(address.substr(dot + 1), 16);
    if (!bus || !device || !function) return std::nullopt;
    return PciAddress{*bus, *device, *function};
}

std::string LocationText(const PciAddress& address) {
    return "Bus " + std::to_string(address.bus) + ", device " + std::to_string(address.device) + ", function " +
           std::to_string(address.function);
}

// Link bandwidth: the width times the speed (the speed text's number before
// its first blank), with one decimal and " GT/s"; "N/A" when either text is
// no number.
std::string BandwidthText(const std::string& speed, const std::string& width) {
    const std::optional<float> gigatransfers = ToLeadingFloat(speed.substr(0, speed.find(' ')));
    const std::optional<int> lanes = ToLeadingInt(width, 10);
    if (!gigatransfers || !lanes) return "N/A";
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << static_cast<float>(*lanes) * *gigatransfers << " GT/s";
    return text.str();
}

struct LinkSpeedRow {
    const char* sysfsText;
    const char* value;
};

const LinkSpeedRow LINK_SPEEDS[] = {
    {"32.0 GT/s PCIe", "Gen5 32.0GT/s"}, {"16.0 GT/s PCIe", "Gen4 16.0GT/s"}, {"8.0 GT/s PCIe", "Gen3 8.0GT/s"},
    {"5.0 GT/s PCIe", "Gen2 5.0GT/s"},   {"2.5 GT/s PCIe", "Gen1 2.5GT/s"},
};

std::string LinkSpeedText(const std::string& speed) {
    for (const LinkSpeedRow& row : LINK_SPEEDS) {
        if (speed == row.sysfsText) return row.value;
    }
    return "N/A";
}

// The PCI bridges whose secondary bus is `bus` (decimal text), in listing
// order of /sys/bus/pci/devices/: their device names (PCI addresses). A host
// without that directory has none.
std::vector<std::string> FindBridgesTo(const std::string& bus) {
    std::vector<std::string> bridges;
    std::error_code error;
    fs::directory_iterator entries(vorn::RootPath(PCI_DEVICES_DIRECTORY), error);
    if (error) return bridges;
    for (fs::directory_iterator end; entries != end; entries.increment(error)) {
        if (error) break;
        const std::string name = entries->path().filename().string();
        if (vorn::GetLinuxInfo(PCI_DEVICES_DIRECTORY + name + "/secondary_bus_number") == bus) {
            bridges.push_back(name);
        }
    }
    return bridges;
}

// The drive PCI step: the eleven "PCI " and "Root PCI " parameters of the
// drive's controller at `address`, whose PCI device directory is `directory`.
void AddDrivePciInfo(Json::Value& info, const std::string& address, const std::string& directory) {
    Json::Value& parameters = info["nvme"]["parameters"];
    vorn::AddParameter(parameters, "PCI Device ID", IdText(vorn::GetLinuxInfo(directory + "device")));

    const std::string ratedWidth = vorn::GetLinuxInfo(directory + "max_link_width");
    const std::string width = vorn::GetLinuxInfo(directory + "current_link_width");
    vorn::AddParameter(parameters, "PCI Rated Width", "x" + ratedWidth);
    vorn::AddParameter(parameters, "PCI Width", "x" + width);

    const std::string ratedSpeed = vorn::GetLinuxInfo(directory + "max_link_speed");
    vorn::AddParameter(parameters, "PCI Rated Bandwidth", BandwidthText(ratedSpeed, ratedWidth));
    const std::string speed = vorn::GetLinuxInfo(directory + "current_link_speed");
    vorn::AddParameter(parameters, "PCI Bandwidth", BandwidthText(speed, width));
    vorn::AddParameter(parameters, "PCI Rated Speed", LinkSpeedText(ratedSpeed));
    vorn::AddParameter(parameters, "PCI Speed", LinkSpeedText(speed));

    const std::optional<PciAddress> location = ParsePciAddress(address);
    vorn::AddParameter(parameters, "PCI Location", location ? LocationText(*location) : "N/A");
    if (!location) return;  // no bus to look for a root port of

    // The root port is the bridge whose secondary bus is the drive's bus; the
    // last one listed stands (the domain is not compared).
    for (const std::string& bridge : FindBridgesTo(std::to_string(location->bus))) {
        const std::string bridgeDirectory = PCI_DEVICES_DIRECTORY + bridge;
        vorn::AddParameter(parameters, "Root PCI Vendor ID", IdText(vorn::GetLinuxInfo(bridgeDirectory + "/vendor")));
        vorn::AddParameter(parameters, "Root PCI Device ID", IdText(vorn::GetLinuxInfo(bridgeDirectory + "/device")));
        const std::optional<PciAddress> bridgeLocation = ParsePciAddress(bridge);
        vorn::AddParameter(parameters, "Root PCI Location", (bridgeLocation ? LocationText(*bridgeLocation) : "N/A") + " ");
    }
}

// The "nvme list" line of one NVMe block device:
// "DRIVE <n> : <vendor> <model>[ <size>GB]", the vendor name taken out of the
// model and the size left off when the model already states it.
std::string DriveLine(const std::string& drive, const std::string& rawModel, const std::string& sectors,
                      const std::string& vendorId) {
    return "DRIVE " + drive + " : " + vorn::VendorModelText(vorn::LookupPciVendor(vendorId), rawModel, SizeText(sectors));
}

}  // namespace

namespace vorn {

// ---------------------------------------------------------------------------
// Root prefix
// ---------------------------------------------------------------------------
std::string SetRootPrefix(std::string prefix) {
    std::string previous = RootPrefix();
    RootPrefix() = std::move(prefix);
    return previous;
}

const std::string& GetRootPrefix() {
    return RootPrefix();
}

std::string RootPath(const std::string& path) {
    if (path.empty() || path[0] != '/') return path;
    return RootPrefix() + path;
}

// ---------------------------------------------------------------------------
// Drive list
// ---------------------------------------------------------------------------
std::vector<std::string> GetNvmeDriveList() {
    std::vector<std::string> drives;
    for (const NvmeBlockDevice& device : ListNvmeBlockDevices()) drives.push_back(device.drive);
    return drives;
}

// ---------------------------------------------------------------------------
// Host functions
// ---------------------------------------------------------------------------
int SetHighPriority() {
    return 1;
}

int SetTimerResolution(unsigned int) {
    return 1;
}

int MakeDirectoryTree(const std::string& path) {
    const mode_t mode = S_IRWXU | S_IRGRP | S_IXGRP | S_IROTH | S_IXOTH;  // 0755
    if (::mkdir(path.c_str(), mode) == 0) return 0;
    const int error = errno;
    if (error == EEXIST) return 0;
    if (error != ENOENT) return error;
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) return ENOENT;
    (void)MakeDirectoryTree(path.substr(0, slash));
    if (::mkdir(path.c_str(), mode) == 0) return 0;
    // "logs/new/" and "logs/new/." name the directory that the step above
    // just made.
    struct stat status {};
    if (errno == EEXIST && ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return 0;
    return -1;
}

// On Linux the user name and working directory are not reported.
std::string GetUsername() {
    return "NA";
}

std::string GetDirectory() {
    return "NA";
}

std::string GetHostname() {
    try {
        char name[256] = {};
        // One byte less than the buffer: a name that fills it stays terminated.
        if (::gethostname(name, sizeof(name) - 1) != 0) return "N/A";
        return std::string(name);
    } catch (...) {
        return "Unknown";
    }
}

std::string GetDocumentsFolder() {
    const char* home = std::getenv("HOME");
    if (home == nullptr) {
        const passwd* entry = ::getpwuid(::getuid());
        if (entry == nullptr || entry->pw_dir == nullptr) return "N/A";
        home = entry->pw_dir;
    }
    return std::string(home) + "/Documents";
}

std::string GetLinuxInfo(std::string path) {
    std::string result = "N/A";
    try {
        std::ifstream file(RootPath(path));
        if (!file.is_open()) return result;
        std::getline(file, result);  // an empty file gives ""
    } catch (...) {
        // A host fact never fails: what was read so far stands.
    }
    return result;
}

std::string GetLinuxOsName(std::string path) {
    return GetOsReleaseValue(path, "PRETTY_NAME");
}

std::string GetLinuxOsVersion(std::string path) {
    return GetOsReleaseValue(path, "VERSION=");
}

// ---------------------------------------------------------------------------
// Host system information
// ---------------------------------------------------------------------------
int GetSystemInfo(Json::Value& info, std::string drive, bool) {
    const auto start = vorn::SteadyNow();
    Json::Value& system = info["_metadata"]["system"];
    system["hostname"] = GetHostname();
    system["username"] = GetUsername();
    system["working directory"] = GetDirectory();
    system["date"] = GetTimestamp(false);
    system["nvme list"] = Json::Value(Json::arrayValue);
    system["os"] = GetLinuxOsName("/etc/os-release");
    system["os version"] = GetLinuxOsVersion("/etc/os-release");
    system["bios version"] = GetLinuxInfo("/sys/class/dmi/id/bios_version");
    system["manufacturer"] = GetLinuxInfo("/sys/class/dmi/id/board_vendor");
    system["model"] = GetLinuxInfo("/sys/class/dmi/id/product_name");
    system["uuid"] = GetLinuxInfo("/etc/machine-id");

    VLOG_DEBUG("Date:              " + system["date"].asString());
    VLOG_DEBUG("Hostname:          " + system["hostname"].asString());
    VLOG_DEBUG("User:              " + system["username"].asString());
    VLOG_DEBUG("Working Directory: " + system["working directory"].asString());

    for (const NvmeBlockDevice& device : ListNvmeBlockDevices()) {
        const std::string model = GetLinuxInfo(device.path + "/device/model");
        const std::string sectors = GetLinuxInfo(device.path + "/size");
        const std::string address = GetLinuxInfo(device.path + "/device/address");
        const std::string pciDirectory = PCI_DEVICES_DIRECTORY + address + "/";
        const std::string vendorId = GetLinuxInfo(pciDirectory + "vendor");
        system["nvme list"].append(DriveLine(device.drive, model, sectors, vendorId));
        if (device.drive == drive) AddDrivePciInfo(info, address, pciDirectory);
    }

    VLOG_DEBUG("System info read in " + GetHiResDiffTimeString(start, 3));
    return 0;
}

}  // namespace vorn
