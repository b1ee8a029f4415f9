#pragma once
// Old files that cannot be replaced: the file system's immutable flag, which even root cannot
// write past, set for a test and cleared again however the test ends.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

/// Sets or clears the immutable flag; empty on success, else why not.
inline std::string setImmutable(std::filesystem::path const& path, bool on) {
    int const fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::strerror(errno);
    int flags = 0;
    std::string why;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
        why = std::strerror(errno);
    } else {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0)
            why = std::strerror(errno);
    }
    ::close(fd);
    return why;
}

/// Files made immutable for as long as it lives.
class Immutable {
public:
    Immutable() = default;
    Immutable(Immutable const&) = delete;
    Immutable& operator=(Immutable const&) = delete;
    ~Immutable() {
        for (auto const& p : paths_)
            setImmutable(p, false);
    }
    /// Makes the file immutable; empty on success, else why it cannot be.
    std::string add(std::filesystem::path const& path) {
        std::string why = setImmutable(path, true);
        if (why.empty())
            paths_.push_back(path);
        return why;
    }

private:
    std::vector<std::filesystem::path> paths_;
};

} // namespace testsupport
