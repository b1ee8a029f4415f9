/*
 * Implements host calls for loading a file, opening a web address, reporting the operating system
 * and searching a directory tree. Each call records its request in the shared host state and
 * answers from the real file system or from values held in that state.
 */
#include "Application.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "HostState.h"

namespace {

std::filesystem::path native(Filename const& f) {
    return std::filesystem::path(host::utf8(f.GetString()));
}

} // namespace

// The name is recorded even when no such file exists. The error_code overload keeps file-system
// errors from throwing.
Bool LoadFile(Filename const& name) {
    host::state().loadedFiles.push_back(name);
    std::error_code ec;
    return std::filesystem::is_regular_file(native(name), ec);
}

Bool GeOpenHTML(String const& address) {
    host::State& st = host::state();
    st.openedAddresses.push_back(address);
    // The address is recorded in every case, but true comes only when opening is enabled and the
    // address is non-empty.
    return st.browserOpens && address.Content();
}

Int32 GeGetCurrentOS() {
    return host::state().operatingSystem;
}

Bool GeSearchFile(Filename const& directory, Filename const& name, Filename* found) {
    std::error_code ec;
    std::filesystem::path const root = native(directory);
    if (!name.Content() || !std::filesystem::is_directory(root, ec))
        return false;
    // The first match in path order, so that the answer does not depend on the file system's.
    std::vector<std::filesystem::path> matches;
    std::string const want = host::utf8(name.GetString());
    // The walk stops at the first error, and entries whose type cannot be read are skipped.
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec) && it->path().filename() == want)
            matches.push_back(it->path());
    if (matches.empty())
        return false;
    std::sort(matches.begin(), matches.end());
    if (found)
        *found = Filename(matches.front().string().c_str());
    return true;
}
