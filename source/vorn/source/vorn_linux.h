// The host side of the library on Linux: the root prefix of system paths,
// the drive list, the host functions and the host and PCI information of an
// NVMe information document.
#pragma once

#include <string>
#include <vector>

#include <json/json.h>

#include "vorn_definitions.h"

namespace vorn {

// ---------------------------------------------------------------------------
// Root prefix of system paths
// ---------------------------------------------------------------------------
// Every file under /sys, /etc and /dev that the library reads or opens is
// reached through RootPath, which puts the root prefix in front of an
// absolute path. The prefix is "" in the program; the test suite points it at
// a fake host tree. Documents and log lines always show the path without it.
// SetRootPrefix returns the prefix it replaces.
std::string SetRootPrefix(std::string prefix);
const std::string& GetRootPrefix();
std::string RootPath(const std::string& path);

// ---------------------------------------------------------------------------
// Drive list
// ---------------------------------------------------------------------------
// One drive number text per entry of /sys/block/ whose name begins with
// "nvme": the rest of the name cut before its first 'n' (nvme0n1 gives "0",
// nvme3 gives "3"), in listing order, duplicates kept. A directory that
// cannot be listed throws std::filesystem::filesystem_error.
std::vector<std::string> GetNvmeDriveList();

// ---------------------------------------------------------------------------
// Host functions
// ---------------------------------------------------------------------------
// Process tuning hooks: nothing to do on Linux; both return 1.
int SetHighPriority();
int SetTimerResolution(unsigned int);

// Creates path (mode 0755) and its missing parents. 0 when the path exists
// afterwards (also as a plain file, when the first mkdir finds it); otherwise
// the errno value of the first mkdir, or -1 when the last mkdir after creating
// the parents fails and leaves no directory there.
int MakeDirectoryTree(const std::string& path);

// "NA" on Linux.
std::string GetUsername();
std::string GetDirectory();
// The host name, or "N/A" when it cannot be read.
std::string GetHostname();
// $HOME, else the password entry's home directory, followed by "/Documents";
// "N/A" when neither is known.
std::string GetDocumentsFolder();

// The first line of a system file (below the root prefix) without its line
// end; "N/A" when the file cannot be opened, "" when it is empty.
std::string GetLinuxInfo(std::string path);
// The quoted value of the last line beginning "PRETTY_NAME" / "VERSION=" of
// an os-release file (below the root prefix); "N/A" when there is none.
std::string GetLinuxOsName(std::string path);
std::string GetLinuxOsVersion(std::string path);

// ---------------------------------------------------------------------------
// Host system information
// ---------------------------------------------------------------------------
// Fills info["_metadata"]["system"] with the host's identity and the
// "nvme list" lines, one per NVMe block device; for every block device whose
// drive number equals drive, adds the eleven PCI parameters of the drive and
// its root port to info["nvme"]["parameters"]. Returns 0; the flag is not
// read. Host facts that cannot be read or converted give "N/A".
int GetSystemInfo(Json::Value& info, std::string drive, bool);

}  // namespace vorn
