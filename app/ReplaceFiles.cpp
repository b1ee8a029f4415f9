#include "ReplaceFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace cli {

namespace {

namespace fs = std::filesystem;

/// A file this run made (a new text or the second name of an old file), removed unless kept.
struct Made {
    std::string path;
    bool keep = false;
};

/// One file's way from its temporary name to its path.
struct Step {
    std::string path;
    Made text;
    /// Whether a file stood at path before.
    bool hadOld = false;
    /// The old file under its second name; empty when there was none or no second name could be
    /// made.
    Made old;
    bool renamed = false;
};

std::string reason(int code) {
    return std::strerror(code);
}

/// A name beside `path` that nothing uses, made as an empty file ("<folder>/.<name>.<tag>XXXXXX");
/// -1 and errno when the folder takes no new file.
int uniqueBeside(std::string const& path, char const* tag, std::string& made) {
    fs::path const p(path);
    // Built by appending: prepending a literal to a temporary string makes GCC 12 at -O3 warn of an
    // overlapping copy that cannot happen.
    std::string name(1, '.');
    name += p.filename().string();
    name += '.';
    name += tag;
    name += "XXXXXX";
    std::string pattern = (p.parent_path() / name).string();
    int const fd = mkstemp(pattern.data());
    if (fd >= 0)
        made = pattern;
    return fd;
}

/// Writes the text `make` makes to a new file beside path, with the permissions a new file gets.
/// On failure `code` is the error, or 0 when the maker gave up.
bool writeBeside(std::string const& path, MakeText const& make, std::string& made, int& code) {
    int const fd = uniqueBeside(path, "", made);
    if (fd < 0) {
        code = errno;
        return false;
    }
    mode_t const mask = umask(0);
    umask(mask);
    bool ok = fchmod(fd, static_cast<mode_t>(0666 & ~mask)) == 0;
    code = ok ? 0 : errno;
    auto const write = [&](std::string_view piece) {
        for (std::size_t done = 0; ok && done < piece.size();) {
            ssize_t const n = ::write(fd, piece.data() + done, piece.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            ok = n > 0;
            if (ok)
                done += static_cast<std::size_t>(n);
            else
                code = n < 0 ? errno : EIO;
        }
    };
    bool const whole = ok && make(write) && ok;
    // A failed close can be the first sign that the data did not reach the disk.
    if (::close(fd) != 0 && whole) {
        code = errno;
        return false;
    }
    return whole;
}

/// A second name for the old file at path (a hard link), so that it can be put back; empty when
/// the file system links no files.
std::string keepOld(std::string const& path) {
    std::string name;
    int const fd = uniqueBeside(path, "old.", name);
    if (fd < 0)
        return {};
    ::close(fd);
    // The placeholder only reserved the name.
    ::unlink(name.c_str());
    return ::link(path.c_str(), name.c_str()) == 0 ? name : std::string();
}

void removeUnkept(Made const& m) {
    if (!m.path.empty() && !m.keep)
        ::unlink(m.path.c_str());
}

} // namespace

bool canWrite(std::string const& path, std::string& error) {
    std::error_code ec;
    fs::path const p(path);
    fs::path const folder = p.parent_path().empty() ? fs::path(".") : p.parent_path();
    char const* why = fs::is_directory(p, ec)        ? "it is a folder"
                      : !fs::is_directory(folder, ec) ? "its folder does not exist"
                                                      : nullptr;
    if (why)
        error = "cannot write " + path + ": " + why;
    return !why;
}

bool replaceFiles(std::vector<FileText> const& files, std::string& error,
                  std::function<int(char const*, char const*)> const& rename) {
    std::vector<Step> steps;
    steps.reserve(files.size());
    auto const backOut = [&] {
        // Back out in reverse: an old file returns to its path, a new one that replaced none goes.
        for (auto s = steps.rbegin(); s != steps.rend(); ++s) {
            if (s->renamed) {
                s->text.keep = true; // nothing is left under its temporary name
                if (!s->hadOld)
                    ::unlink(s->path.c_str());
                else if (!s->old.path.empty()) {
                    // Put back, or left under its second name when even that fails.
                    rename(s->old.path.c_str(), s->path.c_str());
                    s->old.keep = true;
                }
            }
            removeUnkept(s->text);
            removeUnkept(s->old);
        }
    };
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
        int code = 0;
        bool const written = writeBeside(f.path, f.make, step.text.path, code);
        steps.push_back(step);
        if (!written && code == 0) {
            backOut();
            return false;
        }
        if (!written)
            return fail(f.path, reason(code));
    }
    // Every new text is complete: only now are the old files replaced.
    for (Step& s : steps) {
        struct stat st;
        s.hadOld = lstat(s.path.c_str(), &st) == 0;
        if (s.hadOld)
            s.old.path = keepOld(s.path);
        if (rename(s.text.path.c_str(), s.path.c_str()) != 0)
            return fail(s.path, reason(errno));
        s.renamed = true;
    }
    for (Step const& s : steps)
        removeUnkept(s.old);
    return true;
}

} // namespace cli
