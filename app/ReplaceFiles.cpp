#include "ReplaceFiles.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <random>
#include <utility>

namespace cli {

namespace {

namespace fs = std::filesystem;

std::string reason(int code) {
    return std::strerror(code);
}

/// What `st` describes when it is no regular file, for a message ("a folder"); null for a
/// regular file.
char const* notAFile(struct stat const& st) {
    if (S_ISREG(st.st_mode))
        return nullptr;
    if (S_ISDIR(st.st_mode))
        return "a folder";
    if (S_ISLNK(st.st_mode))
        return "a symbolic link, not a file";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return "a device, not a file";
    if (S_ISFIFO(st.st_mode))
        return "a fifo, not a file";
    if (S_ISSOCK(st.st_mode))
        return "a socket, not a file";
    return "no regular file";
}

/// The folder a path names its file in: "." for a bare name.
fs::path folderOf(std::string const& path) {
    fs::path const folder = fs::path(path).parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

/// Why no file can be written at path as it stands; empty when one can. `viaLink`: the path is
/// where a link leads, and the reason says so.
std::string whyNot(std::string const& path, bool viaLink) {
    std::string const lead = viaLink ? "it leads to " + path : std::string();
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0) {
        char const* what = notAFile(st);
        return !what ? std::string() : (viaLink ? lead + ", which" : std::string("it")) + " is " + what;
    }
    int const code = errno;
    if (code != ENOENT)
        return viaLink ? lead + ": " + reason(code) : reason(code);
    std::error_code ec;
    if (fs::is_directory(folderOf(path), ec))
        return {};
    return (viaLink ? lead + ", whose" : std::string("its")) + " folder does not exist";
}

/// An open folder, closed when it goes.
class Folder {
public:
    Folder() = default;
    explicit Folder(std::string const& path)
        : fd_(::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    Folder(Folder&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    Folder& operator=(Folder&& o) noexcept {
        std::swap(fd_, o.fd_);
        return *this;
    }
    ~Folder() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

/// A file this run made in a step's folder (a new text or the second name of an old file),
/// removed unless kept.
struct Made {
    std::string name;
    bool keep = false;
};

/// One file's way from its temporary name to its path.
struct Step {
    std::string path;
    /// The file's own name in its folder.
    std::string name;
    Folder folder;
    Made text;
    /// Whether a file stood at path before.
    bool hadOld = false;
    /// The old file under its second name; empty when there was none or none was needed.
    Made old;
    bool renamed = false;
};

/// A short name nothing is likely to use, the same length whatever the file is called, so that
/// it fits in any folder the file's own name fits in: a dot (hidden from listings) and eight
/// letters or digits.
std::string shortName() {
    static std::mt19937_64 random(std::random_device{}() ^
                                  static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                                  static_cast<std::uint64_t>(::getpid()));
    static char const letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = ".vd";
    for (int i = 0; i < 6; ++i)
        name += letters[random() % (sizeof letters - 1)];
    return name;
}

/// Creates a new file under a short name of its own in the folder; -1 and errno when the folder
/// takes no new file.
int createShort(int dir, mode_t mode, std::string& made) {
    for (int tries = 0; tries < 100; ++tries) {
        std::string name = shortName();
        int const fd = ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            made = std::move(name);
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

/// Writes all of data to fd; false with errno when it cannot.
bool writeAll(int fd, char const* data, std::size_t size) {
    for (std::size_t done = 0; done < size;) {
        ssize_t const n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

/// Writes the text `make` makes to a new file in the step's folder, with the permissions a new
/// file gets. On failure `code` is the error, or 0 when the maker gave up.
bool writeBeside(Step& step, MakeText const& make, int& code) {
    int const fd = createShort(step.folder.fd(), 0666, step.text.name);
    if (fd < 0) {
        code = errno;
        return false;
    }
    bool ok = true;
    code = 0;
    auto const write = [&](std::string_view piece) {
        if (ok && !writeAll(fd, piece.data(), piece.size())) {
            ok = false;
            code = errno;
        }
    };
    bool const whole = make(write) && ok;
    // A failed close can be the first sign that the data did not reach the disk.
    if (::close(fd) != 0 && whole) {
        code = errno;
        return false;
    }
    return whole;
}

/// Copies the file `name` to the new file `second` in the folder, bytes and permissions.
int copyInFolder(int dir, char const* name, char const* second) {
    int const in = ::openat(dir, name, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return -1;
    struct stat st;
    int out = -1;
    bool ok = ::fstat(in, &st) == 0 &&
              (out = ::openat(dir, second, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)) >= 0;
    bool const created = out >= 0;
    char buffer[1 << 16];
    while (ok) {
        ssize_t const n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = writeAll(out, buffer, static_cast<std::size_t>(n));
    }
    ok = ok && ::fchmod(out, st.st_mode & 07777) == 0;
    int code = errno;
    if (created && ::close(out) != 0 && ok) {
        ok = false;
        code = errno;
    }
    ::close(in);
    if (ok)
        return 0;
    if (created)
        ::unlinkat(dir, second, 0);
    errno = code;
    return -1;
}

void removeUnkept(Step const& s, Made const& m) {
    if (!m.name.empty() && !m.keep)
        ::unlinkat(s.folder.fd(), m.name.c_str(), 0);
}

} // namespace

bool canWrite(std::string const& path, std::string& error) {
    std::string const why = whyNot(path, false);
    if (!why.empty())
        error = "cannot write " + path + ": " + why;
    return why.empty();
}

bool writeTarget(std::string const& path, std::string& target, std::string& error) {
    // As many links as the system itself follows in one path before it gives up.
    constexpr int kMaxLinks = 40;
    std::string at = path;
    for (int links = 0; links <= kMaxLinks; ++links) {
        struct stat st;
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            std::string const why = whyNot(at, links > 0);
            if (why.empty()) {
                target = at;
                return true;
            }
            error = "cannot write " + path + ": " + why;
            return false;
        }
        // A process's links to its open files (/dev/stdout leads to /proc/self/fd/1) name no file
        // that could be replaced: what they stand for may be a pipe or a terminal, or a file that
        // the program's own output goes to.
        struct statfs folder;
        if (::statfs(folderOf(at).c_str(), &folder) == 0 && folder.f_type == PROC_SUPER_MAGIC) {
            error = "cannot write " + path + ": " + (links > 0 ? "it leads to " + at + ", " : std::string("it is ")) +
                    "a process's link to a file it holds open, not a file";
            return false;
        }
        // Some file systems give a link no size: room for the longest path then.
        std::string to(std::max<std::size_t>(static_cast<std::size_t>(st.st_size), PATH_MAX) + 1, '\0');
        ssize_t const n = ::readlink(at.c_str(), to.data(), to.size());
        if (n < 0) {
            error = "cannot write " + path + ": " + reason(errno);
            return false;
        }
        if (static_cast<std::size_t>(n) >= to.size())
            continue; // the link changed under us: read it again
        to.resize(static_cast<std::size_t>(n));
        fs::path const next(to);
        at = next.is_absolute() ? next.string() : (fs::path(at).parent_path() / next).string();
    }
    error = "cannot write " + path + ": " + reason(ELOOP);
    return false;
}

int renameInFolder(int dir, char const* from, char const* to) {
    return ::renameat(dir, from, dir, to);
}

int keepInFolder(int dir, char const* name, char const* second) {
    if (::linkat(dir, name, dir, second, 0) == 0)
        return 0;
    int const code = errno;
    // No copy would fit where no link does; anything else may be a file system without links.
    if (code == ENOSPC || code == EDQUOT || code == ENAMETOOLONG || code == EEXIST)
        return -1;
    return copyInFolder(dir, name, second);
}

bool replaceFiles(std::vector<FileText> const& files, std::string& error, FolderOps const& ops) {
    std::vector<Step> steps;
    steps.reserve(files.size());
    auto const backOut = [&] {
        // Back out in reverse: an old file returns to its path, a new one that replaced none goes.
        for (auto s = steps.rbegin(); s != steps.rend(); ++s) {
            if (s->renamed) {
                s->text.keep = true; // nothing is left under its temporary name
                if (!s->hadOld)
                    ::unlinkat(s->folder.fd(), s->name.c_str(), 0);
                else if (!s->old.name.empty()) {
                    // Put back, or left under its second name when even that fails.
                    ops.rename(s->folder.fd(), s->old.name.c_str(), s->name.c_str());
                    s->old.keep = true;
                }
            }
            removeUnkept(*s, s->text);
            removeUnkept(*s, s->old);
        }
    };
    // Memory that runs out while a text is made (the maker throws) leaves nothing behind either.
    struct BackOutOnThrow {
        decltype(backOut) const& run;
        int const before = std::uncaught_exceptions();
        ~BackOutOnThrow() {
            if (std::uncaught_exceptions() > before)
                run();
        }
    } const onThrow{backOut};
    auto const fail = [&](std::string const& path, std::string const& why) {
        backOut();
        error = "cannot write " + path + ": " + why;
        return false;
    };

    for (FileText const& f : files) {
        if (!canWrite(f.path, error)) {
            backOut();
            return false;
        }
        Step step;
        step.path = f.path;
        step.name = fs::path(f.path).filename().string();
        step.folder = Folder(f.path);
        if (step.folder.fd() < 0)
            return fail(f.path, reason(errno));
        steps.push_back(std::move(step));
        int code = 0;
        bool const written = writeBeside(steps.back(), f.make, code);
        if (!written && code == 0) {
            backOut();
            return false;
        }
        if (!written)
            return fail(f.path, reason(code));
    }
    // Every new text is complete. Before anything is replaced, each old file that a later failed
    // rename would have to put back gets its second name; without one it could not come back.
    for (std::size_t i = 0; i < steps.size(); ++i) {
        Step& s = steps[i];
        struct stat st;
        s.hadOld = ::fstatat(s.folder.fd(), s.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        // What stands there may have changed since it was looked at.
        if (char const* what = s.hadOld ? notAFile(st) : nullptr)
            return fail(s.path, std::string("it is ") + what);
        if (!s.hadOld || i + 1 == steps.size())
            continue;
        int const fd = createShort(s.folder.fd(), 0600, s.old.name);
        if (fd >= 0) {
            ::close(fd);
            // The placeholder only reserved the name.
            ::unlinkat(s.folder.fd(), s.old.name.c_str(), 0);
        }
        if (fd < 0 || ops.keep(s.folder.fd(), s.name.c_str(), s.old.name.c_str()) != 0) {
            std::string const why = reason(errno);
            s.old.name.clear();
            return fail(s.path, "its old file cannot be kept until the new one is in place (" + why +
                                    "), so nothing was replaced");
        }
    }
    for (Step& s : steps) {
        if (ops.rename(s.folder.fd(), s.text.name.c_str(), s.name.c_str()) != 0)
            return fail(s.path, reason(errno));
        s.renamed = true;
    }
    for (Step const& s : steps)
        removeUnkept(s, s.old);
    return true;
}

} // namespace cli
