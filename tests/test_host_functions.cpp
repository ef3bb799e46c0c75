// Drive handle, drive list and host functions, against fake host trees.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "fake_host_tree.h"
#include "log_capture.h"
#include "vorn_linux.h"
#include "vorn_nvme.h"

namespace fs = std::filesystem;
using testing::UnorderedElementsAre;
using vorn_test::FakeHostTree;
using vorn_test::ScopedRootPrefix;

namespace {

// fcntl with F_GETFD returns -1 only for a descriptor that is not open, so this tells open from
// closed without changing the descriptor.
bool IsOpen(int fd) {
    return ::fcntl(fd, F_GETFD) != -1;
}

}  // namespace

// ---------------------------------------------------------------------------
// Root prefix
// ---------------------------------------------------------------------------
TEST(RootPrefix, PrefixesAbsolutePathsOnlyAndRestores) {
    // Without a prefix, RootPath returns its argument unchanged. ScopedRootPrefix sets a prefix
    // for its scope and puts back the empty one when destroyed. Only paths that begin with '/' get
    // the prefix.
    EXPECT_EQ(vorn::GetRootPrefix(), "");
    EXPECT_EQ(vorn::RootPath("/sys/block/"), "/sys/block/");
    {
        ScopedRootPrefix root("/tmp/fake");
        EXPECT_EQ(vorn::RootPath("/sys/block/"), "/tmp/fake/sys/block/");
        EXPECT_EQ(vorn::RootPath("relative/file"), "relative/file");
    }
    EXPECT_EQ(vorn::GetRootPrefix(), "");
}

// ---------------------------------------------------------------------------
// Drive list
// ---------------------------------------------------------------------------
TEST(DriveList, OneEntryPerNvmeBlockDeviceCutBeforeTheFirstN) {
    // The list holds one text per nvme entry directly under /sys/block: the digits after "nvme",
    // cut before the next 'n'. So two namespaces of controller 0 give "0" twice, "nvme12n3" gives
    // "12", and a bare "nvme3" gives "3". Other block devices and anything nested deeper are
    // skipped, so callers must remove duplicates themselves.
    FakeHostTree tree;
    vorn_test::NvmeNamespace ns;
    for (const char* name : {"nvme0n1", "nvme0n2", "nvme12n3"}) {
        ns.blockName = name;
        tree.AddNvmeNamespace(ns);
    }
    tree.Directory("/sys/block/nvme3");
    tree.AddBlockDevice("sda").AddBlockDevice("loop0").AddBlockDevice("dm-0");
    tree.Directory("/sys/block/sda/nvme9n1");  // subdirectories are not entered
    ScopedRootPrefix root(tree);
    EXPECT_THAT(vorn::GetNvmeDriveList(), UnorderedElementsAre("0", "0", "12", "3"));
}

// An empty list is a normal result. A missing /sys/block is not caught inside and reaches the
// caller as std::filesystem::filesystem_error.
TEST(DriveList, EmptyWithoutNvmeAndThrowsWithoutTheDirectory) {
    FakeHostTree tree;
    tree.AddBlockDevice("sda");
    ScopedRootPrefix root(tree);
    EXPECT_TRUE(vorn::GetNvmeDriveList().empty());
    tree.Remove("/sys/block");
    EXPECT_THROW(vorn::GetNvmeDriveList(), fs::filesystem_error);
}

// ---------------------------------------------------------------------------
// Drive handle
// ---------------------------------------------------------------------------
TEST(DriveHandle, OpensTheDeviceBelowThePrefixAndLogsTheRealPath) {
    // The open goes to the path below the prefix, in read-write mode, but the verbose log line
    // names the unprefixed path the caller passed. The first captured line is the one from
    // vorn::GetNvmeId.
    FakeHostTree tree;
    tree.File("/dev/nvme0", "");
    ScopedRootPrefix root(tree);
    vorn_test::LogCapture log(plog::verbose);
    const NVME_ID fd = vorn::GetNvmeId("/dev/nvme0", false);
    ASSERT_GT(fd, 0);
    EXPECT_TRUE(IsOpen(fd));
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_ACCMODE, O_RDWR);
    EXPECT_TRUE(log.Contains(plog::verbose, "Opened file descriptor " + std::to_string(fd) + " for NVMe /dev/nvme0"));
    EXPECT_EQ(log.Lines()[0].function, "vorn::GetNvmeId");
    vorn::CloseNvmeId(fd);
    EXPECT_FALSE(IsOpen(fd));
    vorn::CloseNvmeId(fd);  // a second close is ignored
}

// The message carries the device path exactly as given, without the prefix in front of it.
TEST(DriveHandle, MissingDeviceThrowsVornErrorWithThePathOnly) {
    FakeHostTree tree;
    ScopedRootPrefix root(tree);
    try {
        vorn::GetNvmeId("/dev/nvme5", true);
        FAIL() << "no exception";
    } catch (const vorn::VornError& e) {
        EXPECT_STREQ(e.what(), "Failed to open file descriptor for NVME drive '/dev/nvme5'");
    }
}

// Descriptor 0 counts as a failed open: GetNvmeId must throw and also close it. The leak check
// runs before dup2 puts the saved stdin back on 0. After that, the saved copy is closed, so the
// process keeps exactly one stdin.
TEST(DriveHandle, DescriptorZeroIsRefusedAndClosed) {
    FakeHostTree tree;
    tree.File("/dev/nvme0", "");
    ScopedRootPrefix root(tree);
    const int savedStdin = ::dup(0);
    ASSERT_GE(savedStdin, 0);
    ::close(0);  // the next open yields descriptor 0
    EXPECT_THROW(vorn::GetNvmeId("/dev/nvme0", false), vorn::VornError);
    const bool leaked = IsOpen(0);
    ::dup2(savedStdin, 0);
    ::close(savedStdin);
    EXPECT_FALSE(leaked);
}

// ---------------------------------------------------------------------------
// Host functions
// ---------------------------------------------------------------------------
TEST(HostFunctions, FixedAnswers) {
    // These host calls return fixed answers here: 1 for priority and timer resolution, and "NA"
    // for user and directory. gethostname gets one byte less than the zeroed buffer, so the name
    // stays NUL-terminated even if it is cut short.
    EXPECT_EQ(vorn::SetHighPriority(), 1);
    EXPECT_EQ(vorn::SetTimerResolution(4), 1);
    EXPECT_EQ(vorn::GetUsername(), "NA");
    EXPECT_EQ(vorn::GetDirectory(), "NA");
    char name[256] = {};
    ASSERT_EQ(::gethostname(name, sizeof(name) - 1), 0);
    EXPECT_EQ(vorn::GetHostname(), name);
}

// When HOME is set it decides the folder. Without it, the home comes from the user's password
// entry, so only the suffix can be checked. HOME is copied before setenv because the pointer from
// getenv may not survive changes to the environment. It is restored only if it existed.
TEST(HostFunctions, DocumentsFolderFollowsHome) {
    const char* home = std::getenv("HOME");
    const std::string saved = home != nullptr ? home : "";
    ::setenv("HOME", "/home/tester", 1);
    EXPECT_EQ(vorn::GetDocumentsFolder(), "/home/tester/Documents");
    ::unsetenv("HOME");
    EXPECT_THAT(vorn::GetDocumentsFolder(), testing::EndsWith("/Documents"));  // from the password entry
    if (home != nullptr) ::setenv("HOME", saved.c_str(), 1);
}

// No root prefix is active here, so the calls get real paths from the tree. An existing path of
// any kind returns 0. Missing parents are made before the leaf, and a trailing "/" or "/." still
// leaves the last directory made. A path running through a plain file returns the errno value
// rather than throwing.
TEST(HostFunctions, MakeDirectoryTree) {
    FakeHostTree tree;
    const std::string logs = tree.RealPath("/logs");
    tree.Directory("/logs").File("/logs/plain", "x");
    EXPECT_EQ(vorn::MakeDirectoryTree(logs), 0);                // exists as a directory
    EXPECT_EQ(vorn::MakeDirectoryTree(logs + "/plain"), 0);     // exists as a plain file
    EXPECT_EQ(vorn::MakeDirectoryTree(logs + "/a/b"), 0);       // parents first
    EXPECT_TRUE(fs::is_directory(logs + "/a/b"));
    EXPECT_EQ(vorn::MakeDirectoryTree(logs + "/c/d/"), 0);      // the parent step makes "d" itself
    EXPECT_EQ(vorn::MakeDirectoryTree(logs + "/e/f/."), 0);
    EXPECT_TRUE(fs::is_directory(logs + "/c/d") && fs::is_directory(logs + "/e/f"));
    EXPECT_EQ(vorn::MakeDirectoryTree(logs + "/plain/sub"), ENOTDIR);  // any other error at once
}

// The result is the first line of the file below the prefix, without its newline. An empty file
// gives an empty text, and a missing file gives "N/A".
TEST(HostFunctions, LinuxInfoReadsTheFirstLineBelowThePrefix) {
    FakeHostTree tree;
    tree.File("/sys/class/dmi/id/bios_version", "F.42").RawFile("/etc/empty", "").RawFile("/etc/two", "one\ntwo\n");
    ScopedRootPrefix root(tree);
    EXPECT_EQ(vorn::GetLinuxInfo("/sys/class/dmi/id/bios_version"), "F.42");
    EXPECT_EQ(vorn::GetLinuxInfo("/etc/two"), "one");
    EXPECT_EQ(vorn::GetLinuxInfo("/etc/empty"), "");
    EXPECT_EQ(vorn::GetLinuxInfo("/etc/missing"), "N/A");
}

// Each line is read in turn, and a later matching line replaces an earlier value. A key counts
// only at position 0: VERSION must be followed by '=', while PRETTY_NAME is matched as a prefix
// alone. The value is the text between the first quote and the next one, the rest of the line
// after a lone quote, or the whole line if there is no quote.
TEST(HostFunctions, OsReleaseNameAndVersion) {
    struct Case {
        const char* content;
        const char* name;
        const char* version;
    };
    const Case cases[] = {
        {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nVERSION=\"12 (bookworm)\"", "Debian GNU/Linux 12 (bookworm)",
         "12 (bookworm)"},
        {"PRETTY_NAME=\"first\"\nPRETTY_NAME=\"second\"", "second", "N/A"},  // the last line wins
        {"VERSION_ID=\"12\"", "N/A", "N/A"},                                  // VERSION= needs the '='
        {"PRETTY_NAME=Plain\nVERSION=7", "PRETTY_NAME=Plain", "VERSION=7"},   // no quote: the whole line
        {"PRETTY_NAMEX=\"loose\nVERSION=\"open", "loose", "open"},            // one quote: the rest
        {" PRETTY_NAME=\"indented\"", "N/A", "N/A"},                          // the key at position 0 only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        // Each case gets a fresh tree and prefix, so the file of one case cannot leak into the
        // next.
        FakeHostTree tree;
        tree.File("/etc/os-release", c.content);
        ScopedRootPrefix root(tree);
        EXPECT_EQ(vorn::GetLinuxOsName("/etc/os-release"), c.name);
        EXPECT_EQ(vorn::GetLinuxOsVersion("/etc/os-release"), c.version);
    }
    // With no os-release file at all, both readers fall back to "N/A".
    FakeHostTree empty;
    ScopedRootPrefix root(empty);
    EXPECT_EQ(vorn::GetLinuxOsName("/etc/os-release"), "N/A");
    EXPECT_EQ(vorn::GetLinuxOsVersion("/etc/os-release"), "N/A");
}
