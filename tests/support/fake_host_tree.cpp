/*
 * Builds a throwaway directory tree that mirrors sysfs and /etc paths for tests. The constructor
 * makes a unique temporary root, each builder maps a real path text onto it through RealPath, and
 * the destructor deletes the whole tree. AddPciDevice records each function's directory in
 * pciDirectories_, and later calls (a child device, AddNvmeNamespace) look it up there, so a
 * parent must be added before anything that hangs below it. Builders return the tree so calls can
 * be chained.
 */
#include "fake_host_tree.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "vorn_linux.h"

namespace fs = std::filesystem;

namespace vorn_test {

FakeHostTree::FakeHostTree() {
    // mkdtemp rewrites the six X characters in place and needs a writable NUL-terminated array,
    // hence the copy into a char buffer.
    std::string pattern = (fs::temp_directory_path() / "quorvex-host-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("FakeHostTree: mkdtemp failed");
    // root_ takes the unique name mkdtemp filled in.
    root_ = buffer.data();
}

FakeHostTree::~FakeHostTree() {
    // Removal errors are swallowed so the destructor never throws.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

FakeHostTree& FakeHostTree::RawFile(const std::string& path, const std::string& bytes) {
    const fs::path real = RealPath(path);
    // Parents are created first so a deep sysfs path takes one call; trunc replaces any earlier
    // content of the file.
    fs::create_directories(real.parent_path());
    std::ofstream file(real, std::ios::binary | std::ios::trunc);
    if (!file) throw std::runtime_error("FakeHostTree: cannot write " + real.string());
    file << bytes;
    return *this;
}

FakeHostTree& FakeHostTree::File(const std::string& path, const std::string& content) {
    // The newline sysfs attributes end with is appended: content "4" becomes the bytes "4\n".
    return RawFile(path, content + "\n");
}

FakeHostTree& FakeHostTree::Directory(const std::string& path) {
    fs::create_directories(RealPath(path));
    return *this;
}

FakeHostTree& FakeHostTree::Symlink(const std::string& path, const std::string& target) {
    const fs::path link = RealPath(path);
    fs::create_directories(link.parent_path());
    // The target is stored relative to the link's own directory, so the link resolves inside the
    // tree wherever the root is: a link /sys/bus/pci/devices/0000:01:00.0 to
    // /sys/devices/pci0000:00/0000:01:00.0 stores "../../../devices/pci0000:00/0000:01:00.0".
    fs::create_symlink(fs::path(RealPath(target)).lexically_relative(link.parent_path()), link);
    return *this;
}

FakeHostTree& FakeHostTree::Remove(const std::string& path) {
    // This overload throws on a failure; a path that does not exist simply removes nothing.
    fs::remove_all(RealPath(path));
    return *this;
}

void FakeHostTree::WriteOptional(const std::string& path, const std::optional<std::string>& content) {
    // A nullopt leaves the file out altogether instead of writing an empty one.
    if (content) File(path, *content);
}

std::string FakeHostTree::PciDeviceDirectory(const std::string& address) const {
    const auto found = pciDirectories_.find(address);
    // An address that was never added throws, which is what enforces parent-before-child order.
    if (found == pciDirectories_.end()) throw std::out_of_range("FakeHostTree: no PCI device " + address);
    return found->second;
}

FakeHostTree& FakeHostTree::AddPciDevice(const PciDevice& device) {
    std::string directory;
    if (device.parent.empty()) {
        // The domain is the text before the first colon, so "0000:00:01.1" gives
        // "/sys/devices/pci0000:00/0000:00:01.1".
        const std::string domain = device.address.substr(0, device.address.find(':'));
        directory = "/sys/devices/pci" + domain + ":00/" + device.address;
    } else {
        // A child nests inside its parent's directory: parent 0000:00:01.1 and address
        // 0000:01:00.0 give ".../0000:00:01.1/0000:01:00.0".
        directory = PciDeviceDirectory(device.parent) + "/" + device.address;
    }
    // Re-adding an address overwrites its recorded directory.
    pciDirectories_[device.address] = directory;
    Directory(directory);
    WriteOptional(directory + "/vendor", device.vendor);
    WriteOptional(directory + "/device", device.device);
    WriteOptional(directory + "/max_link_speed", device.maxLinkSpeed);
    WriteOptional(directory + "/max_link_width", device.maxLinkWidth);
    WriteOptional(directory + "/current_link_speed", device.currentLinkSpeed);
    WriteOptional(directory + "/current_link_width", device.currentLinkWidth);
    WriteOptional(directory + "/secondary_bus_number", device.secondaryBusNumber);
    return Symlink("/sys/bus/pci/devices/" + device.address, directory);
}

FakeHostTree& FakeHostTree::AddNvmeNamespace(const NvmeNamespace& ns) {
    std::string controllerDirectory = "/sys/devices/virtual/nvme-fabrics/ctl/" + ns.controller;
    // The controller sits below the PCI device only when that address was added before; an absent
    // or unknown address falls back to the fabrics directory.
    if (ns.pciAddress && pciDirectories_.count(*ns.pciAddress) != 0) {
        controllerDirectory = PciDeviceDirectory(*ns.pciAddress) + "/nvme/" + ns.controller;
    }
    const std::string namespaceDirectory = controllerDirectory + "/" + ns.blockName;
    Directory(namespaceDirectory);
    WriteOptional(controllerDirectory + "/model", ns.model);
    // The "address" file is written whenever pciAddress is set, even when the controller landed in
    // the fabrics directory.
    WriteOptional(controllerDirectory + "/address", ns.pciAddress);
    WriteOptional(namespaceDirectory + "/size", ns.sizeSectors);
    // The check keeps create_symlink from throwing when this namespace's device link already
    // exists.
    if (!fs::exists(RealPath(namespaceDirectory + "/device"))) Symlink(namespaceDirectory + "/device", controllerDirectory);
    return Symlink("/sys/block/" + ns.blockName, namespaceDirectory);
}

FakeHostTree& FakeHostTree::AddBlockDevice(const std::string& name, const std::string& sizeSectors) {
    const std::string directory = "/sys/devices/virtual/block/" + name;
    // File creates the device directory as a parent, so no separate Directory call is needed.
    File(directory + "/size", sizeSectors);
    return Symlink("/sys/block/" + name, directory);
}

FakeHostTree& FakeHostTree::AddHostFiles(const HostFiles& files) {
    WriteOptional("/etc/os-release", files.osRelease);
    WriteOptional("/etc/machine-id", files.machineId);
    WriteOptional("/sys/class/dmi/id/bios_version", files.biosVersion);
    WriteOptional("/sys/class/dmi/id/board_vendor", files.boardVendor);
    WriteOptional("/sys/class/dmi/id/product_name", files.productName);
    return *this;
}

ScopedRootPrefix::ScopedRootPrefix(const FakeHostTree& tree) : ScopedSeam(tree.Root()) {}

}  // namespace vorn_test
