#pragma once
/// Writing several files as one: either every file gets its new text, or every file that was
/// there before stays as it was and nothing this run made is left behind.

#include <cstdio>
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

/// Whether a file can be written at path as far as can be told before writing: false with
/// "cannot write PATH: REASON" when a folder stands there or its folder does not exist.
bool canWrite(std::string const& path, std::string& error);

/// Writes each text (in the order of `files`) to a new file of its own beside its path, and only
/// when every one is complete renames them over their paths; an old file that a rename replaces is kept under a
/// second name until every rename has succeeded, and put back when one fails (on a file system
/// without hard links, where no second name can be made, such an old file cannot be put back).
/// False with "cannot write PATH: REASON" when a file cannot be written or replaced (`canWrite`,
/// no permission, a full disk); the paths must differ. A text whose maker gives up ends the
/// writing the same way, with false and `error` left as it was. `rename` renames a file as `std::rename`
/// does; tests hand in one that fails on purpose.
bool replaceFiles(std::vector<FileText> const& files, std::string& error,
                  std::function<int(char const*, char const*)> const& rename = std::rename);

} // namespace cli
