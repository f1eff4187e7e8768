#pragma once
// A small tmpfs mounted over a folder, to make real full-disk and read-only failures. Needs the
// right to mount (root); a test without it is skipped with `why`. Linux only.
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace vokari::testing {

class SmallDisk {
public:
    explicit SmallDisk(std::filesystem::path at, std::string size = "64k") : at_(std::move(at)), size_(std::move(size)) {
        std::filesystem::create_directories(at_);
        mounted_ = ::mount("tmpfs", at_.c_str(), "tmpfs", 0, options().c_str()) == 0;
        if (!mounted_) why_ = std::strerror(errno);
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return mounted_; }
    // Why the mount was refused (no right to mount: not root, or a container without it).
    const std::string& why() const { return why_; }
    // Takes every free block; creating an empty file still works, writing into it does not.
    void fill() {
        std::ofstream out(at_ / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (out.write(block.data(), static_cast<std::streamsize>(block.size())) && out.flush()) {
        }
    }
    void empty() { std::filesystem::remove(at_ / "filler"); }
    bool remount(bool read_only) {
        return ::mount("tmpfs", at_.c_str(), "tmpfs", MS_REMOUNT | (read_only ? MS_RDONLY : 0), options().c_str()) == 0;
    }

private:
    std::string options() const { return "size=" + size_ + ",mode=0700"; }
    std::filesystem::path at_;
    std::string size_;
    bool mounted_ = false;
    std::string why_;
};

}  // namespace vokari::testing
