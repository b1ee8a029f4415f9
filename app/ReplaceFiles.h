#pragma once
/// Writing several files as one: either every file gets its new text, or every file that was
/// there before stays as it was and nothing this run made is left behind.

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace cli {

struct FileText {
    std::string path;
    std::string text;
};

/// Whether a file can be written at path as far as can be told before writing: false with
/// "cannot write PATH: REASON" when a folder stands there or its folder does not exist.
bool canWrite(std::string const& path, std::string& error);

/// Writes each text to a new file of its own beside its path, and only when every one is
/// complete renames them over their paths; an old file that a rename replaces is kept under a
/// second name until every rename has succeeded, and put back when one fails (on a file system
/// without hard links, where no second name can be made, such an old file cannot be put back).
/// False with "cannot write PATH: REASON" when a file cannot be written or replaced (`canWrite`,
/// no permission, a full disk); the paths must differ. `rename` renames a file as `std::rename`
/// does; tests hand in one that fails on purpose.
bool replaceFiles(std::vector<FileText> const& files, std::string& error,
                  std::function<int(char const*, char const*)> const& rename = std::rename);

} // namespace cli
