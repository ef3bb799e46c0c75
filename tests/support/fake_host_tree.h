// A fake host tree: a temporary directory that stands in for /, holding the
// /sys, /etc and /dev files the library reads. The library reaches every
// system path through vorn::RootPath, so a test points the root prefix at the
// tree (ScopedRootPrefix) and the code under test reads the fake files while
// documents and log lines still show the real path texts.
//
//   vorn_test::FakeHostTree tree;
//   vorn_test::PciDevice port;                  // a root port on bus 0
//   port.address = "0000:00:01.1";
//   port.secondaryBusNumber = "1";
//   tree.AddPciDevice(port);
//   vorn_test::PciDevice ssd;                   // the drive's controller
//   ssd.address = "0000:01:00.0";
//   ssd.parent = "0000:00:01.1";
//   tree.AddPciDevice(ssd);
//   vorn_test::NvmeNamespace ns;                // /sys/block/nvme0n1
//   ns.pciAddress = "0000:01:00.0";
//   tree.AddNvmeNamespace(ns);
//   tree.File("/etc/machine-id", "0123abcd");   // written as "0123abcd\n"
//   tree.File("/dev/nvme0", "");                // a device file to open
//   vorn_test::ScopedRootPrefix root(tree);
//
// Files end with a newline, as sysfs writes them (RawFile writes bytes as
// given). Links are relative symbolic links inside the tree, where sysfs has
// links: /sys/block/<name>, /sys/block/<name>/device and
// /sys/bus/pci/devices/<address>. Every path argument is the real path text
// ("/sys/block"); the tree is removed when the object is destroyed.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "scoped_seam.h"
#include "vorn_linux.h"

namespace vorn_test {

// A PCI function in /sys/devices/pci<domain>:00/.../<address>, linked from
// /sys/bus/pci/devices/<address>. A file whose value is std::nullopt is not
// written (as for a device without link attributes).
struct PciDevice {
    std::string address = "0000:01:00.0";
    std::string parent;  // the address of an upstream bridge added before; "" for the host bridge
    std::optional<std::string> vendor = "0x144d";
    std::optional<std::string> device = "0xa808";
    std::optional<std::string> maxLinkSpeed = "16.0 GT/s PCIe";
    std::optional<std::string> maxLinkWidth = "4";
    std::optional<std::string> currentLinkSpeed = "16.0 GT/s PCIe";
    std::optional<std::string> currentLinkWidth = "4";
    std::optional<std::string> secondaryBusNumber;  // decimal, bridges only
};

// An NVMe namespace block device /sys/block/<blockName> of controller
// <controller>. With a pciAddress of a PCI device added before, the controller
// sits below that device; otherwise it is a virtual (fabrics) controller.
struct NvmeNamespace {
    std::string blockName = "nvme0n1";
    std::string controller = "nvme0";
    std::optional<std::string> pciAddress = "0000:01:00.0";  // the controller's "address" file
    std::optional<std::string> model = "Samsung SSD 980 PRO 1TB                 ";
    std::optional<std::string> sizeSectors = "1953525168";  // 512-byte sectors
};

// The host identity files; std::nullopt leaves a file out.
struct HostFiles {
    std::optional<std::string> osRelease =
        "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n"
        "VERSION=\"12 (bookworm)\"\nID=debian";
    std::optional<std::string> machineId = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";
    std::optional<std::string> biosVersion = "1.2.3";
    std::optional<std::string> boardVendor = "Example Boards Inc.";
    std::optional<std::string> productName = "Example Server 100";
};

class FakeHostTree {
public:
    FakeHostTree();
    ~FakeHostTree();
    FakeHostTree(const FakeHostTree&) = delete;
    FakeHostTree& operator=(const FakeHostTree&) = delete;

    // The directory standing in for "/".
    const std::string& Root() const { return root_; }
    // Where the tree keeps a real path: Root() + path.
    std::string RealPath(const std::string& path) const { return root_ + path; }

    // A file holding content and a newline; parents are created.
    FakeHostTree& File(const std::string& path, const std::string& content);
    // A file holding exactly bytes.
    FakeHostTree& RawFile(const std::string& path, const std::string& bytes);
    FakeHostTree& Directory(const std::string& path);
    // A relative symbolic link at path pointing at target (both real paths).
    FakeHostTree& Symlink(const std::string& path, const std::string& target);
    // Removes a file, link or whole directory.
    FakeHostTree& Remove(const std::string& path);

    // sysfs and /etc builders.
    FakeHostTree& AddPciDevice(const PciDevice& device);
    FakeHostTree& AddNvmeNamespace(const NvmeNamespace& ns);
    // A block device that is no NVMe namespace (sda, loop0, dm-0).
    FakeHostTree& AddBlockDevice(const std::string& name, const std::string& sizeSectors = "1000215216");
    FakeHostTree& AddHostFiles(const HostFiles& files = HostFiles());

    // The /sys/devices directory of a PCI device added before.
    std::string PciDeviceDirectory(const std::string& address) const;

private:
    void WriteOptional(const std::string& path, const std::optional<std::string>& content);
    std::string root_;
    std::map<std::string, std::string> pciDirectories_;
};

// Points the library's root prefix at a tree (or any directory) for its
// lifetime and restores the previous prefix after.
class ScopedRootPrefix : public ScopedSeam<std::string, vorn::SetRootPrefix> {
public:
    using ScopedSeam::ScopedSeam;
    explicit ScopedRootPrefix(const FakeHostTree& tree);
};

}  // namespace vorn_test
