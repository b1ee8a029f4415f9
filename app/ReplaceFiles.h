#pragma once
/// Writing several files as one: either every file gets its new text, or every file that was
/// there before stays as it was and nothing this run made is left behind.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cli {

/// Hands a file's text to `write` piece by piece, as it is made, so that a large text need not be
/// held whole; answers false to give the writing up.
using MakeText = std::function<bool(std::function<void(std::string_view)> const& write)>;

struct FileText {
    /// The whole text at once; it must outlive the writing.
    FileText(std::string path, std::string_view text)
        : path(std::move(path)), make([text](auto const& write) {
              write(text);
              return true;
          }) {}
    FileText(std::string path, MakeText make) : path(std::move(path)), make(std::move(make)) {}

    std::string path;
    MakeText make;
};

/// Whether a file can be written at path as it stands, as far as can be told before writing:
/// a regular file there is replaced, a free name is taken. False with "cannot write PATH:
/// REASON" when a folder, a symbolic link, a device, a fifo or a socket stands there (none of
/// them is ever replaced by a file), or when its folder does not exist.
bool canWrite(std::string const& path, std::string& error);

/// Where a file written to `path` goes: `path` itself, or, when a symbolic link stands there,
/// the name it leads to, followed link by link. False with "cannot write PATH: REASON" when
/// `canWrite` refuses that name (a link to a device, say), when the links lead round in a loop, or
/// when one is a process's link to a file it holds open (/dev/stdout leads to one), which names
/// no file that could be replaced.
bool writeTarget(std::string const& path, std::string& target, std::string& error);

/// Renames as `renameat` does within the open folder `dir`; 0, or -1 and errno.
int renameInFolder(int dir, char const* from, char const* to);

/// Gives the file `name` in the open folder `dir` the second name `second` (not yet taken): a
/// hard link, or a copy of its bytes and permissions where no link can be made (a file system
/// without hard links). 0, or -1 and errno, with nothing left under `second`.
int keepInFolder(int dir, char const* name, char const* second);

/// The file operations `replaceFiles` does within a folder; tests hand in ones that fail on
/// purpose.
struct FolderOps {
    std::function<int(int dir, char const* from, char const* to)> rename = renameInFolder;
    std::function<int(int dir, char const* name, char const* second)> keep = keepInFolder;
};

/// Makes the signals that end a program from outside end it cleanly during a write: SIGINT, SIGTERM
/// and SIGHUP first remove the files the write under way has made (its new texts under their
/// temporary names), then end the program as they would have (their default action, so that the
/// exit status tells the signal); the old files stay as they were. A signal the program was
/// started ignoring (as `nohup` starts it) stays ignored. SIGXFSZ is ignored, so that a write past
/// the file-size limit fails as a full disk does, with "File too large". Call once, early.
void cleanUpOnSignals();

/// The most files one `replaceFiles` writes: a signal's handler knows the files a write has made
/// from a table of fixed size.
inline constexpr std::size_t kMaxFilesAtOnce = 8;

/// Writes each text (in the order of `files`) to a new file of its own beside its path, and only
/// when every one is complete renames them over their paths. Before the first rename, every old
/// file that a later failed rename would have to put back gets a second name (`keepInFolder`);
/// when one cannot get it, nothing is replaced. When a rename fails, the files already renamed
/// over go and their old files come back. The temporary and second names are short names of
/// their own in the file's folder, so they fit wherever the file's own name fits.
/// False with "cannot write PATH: REASON" when a file cannot be written or replaced (`canWrite`,
/// no permission, a full disk, an immutable file); the paths must differ and are never followed
/// through links. A text whose maker gives up ends the writing the same way, with false and
/// `error` left as it was. A new file gets the permissions a new file gets under the umask; a file
/// that replaces one keeps the old file's permission bits, and its owner and group where the
/// system lets it (as root, or a group the user is in). At most `kMaxFilesAtOnce` files.
bool replaceFiles(std::vector<FileText> const& files, std::string& error, FolderOps const& ops = {});

} // namespace cli
