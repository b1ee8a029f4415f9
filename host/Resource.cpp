/*
 * Loads a plug-in's resources from its res folder: the string table strings.str and each .res file
 * under description, keyed by file stem. Init parses into local maps and only on full success
 * moves them into the members and makes this object the host state's current resource, which
 * GeLoadString reads. A failure leaves the object empty and not current. The destructor clears the
 * state's pointer if it names this object.
 */
#include "Resource.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "HostState.h"
#include "Output.h"

namespace {

/// The whole file; false, with a line on the debug output naming it and the system's reason,
/// when it does not open or read (rule 11).
bool readFile(std::filesystem::path const& path, std::string& text) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    bool const opened = in != nullptr;
    // errno is captured right after fopen fails, before later calls can overwrite it.
    int code = opened ? 0 : errno;
    if (opened) {
        text.clear();
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
            text.append(buffer, n);
        if (std::ferror(in))
            code = errno != 0 ? errno : EIO;
        std::fclose(in);
    }
    if (code != 0)
        GeDebugOut(String(("host: resource " + path.string() + " does not " + (opened ? "read: " : "open: ") +
                           std::strerror(code))
                              .c_str()));
    return code == 0;
}

/// Splits text into lines without their line ends.
std::vector<std::string> lines(std::string const& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    // getline drops the \n, and the \r of a CRLF line end is dropped by hand. A last line without
    // a line end is still returned.
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        out.push_back(line);
    }
    return out;
}

void skipBlanks(std::string const& s, std::size_t& i) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
}

/// A decimal id of at most nine digits at i.
bool readId(std::string const& s, std::size_t& i, Int32& id) {
    std::size_t const start = i;
    long long v = 0;
    // At most nine digits are read, so the value fits an Int32, and a tenth digit right after
    // makes readId false. For example, 1234567890 reads 123456789 and then fails.
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && i - start < 9)
        v = v * 10 + (s[i++] - '0');
    id = static_cast<Int32>(v);
    return i > start && (i == s.size() || !std::isdigit(static_cast<unsigned char>(s[i])));
}

/// A string table line: `<id> "<text>"`, where \" and \\ stand for " and \.
bool parseStringLine(std::string const& line, Int32& id, std::string& text) {
    std::size_t i = 0;
    skipBlanks(line, i);
    if (!readId(line, i, id))
        return false;
    skipBlanks(line, i);
    if (i >= line.size() || line[i] != '"')
        return false;
    text.clear();
    for (++i; i < line.size(); ++i) {
        char const c = line[i];
        if (c == '"') {
            ++i;
            skipBlanks(line, i);
            return i == line.size();
        }
        if (c == '\\') {
            // After a backslash only a quote or a backslash is accepted, and that character alone
            // is added in place of the pair.
            if (i + 1 >= line.size() || (line[i + 1] != '"' && line[i + 1] != '\\'))
                return false;
            text += line[++i];
        } else {
            text += c;
        }
    }
    return false; // no closing quote
}

/// A description line: `<id> <kind>`.
bool parseDescriptionLine(std::string const& line, DescriptionParameter& p) {
    std::size_t i = 0;
    skipBlanks(line, i);
    if (!readId(line, i, p.id))
        return false;
    std::size_t const gap = i;
    skipBlanks(line, i);
    std::size_t const start = i;
    while (i < line.size() && std::isalnum(static_cast<unsigned char>(line[i])))
        ++i;
    p.kind = line.substr(start, i - start);
    std::size_t const end = i;
    skipBlanks(line, i);
    // gap < start requires a blank between id and kind, end > start requires a non-empty
    // alphanumeric kind, and only blanks may follow. For example, "12 LONG" parses but "12LONG"
    // does not.
    return gap < start && end > start && i == line.size();
}

bool isSkipped(std::string const& line) {
    std::size_t i = 0;
    skipBlanks(line, i);
    return i == line.size() || line[i] == '#';
}

void report(std::filesystem::path const& file, std::size_t line) {
    GeDebugOut(String(
        ("host: resource " + file.string() + " line " + std::to_string(line) + " does not parse").c_str()));
}

} // namespace

GeResource::~GeResource() {
    if (host::state().resource == this)
        host::state().resource = nullptr;
}

Bool GeResource::Init() {
    return Init(GeGetPluginPath());
}

Bool GeResource::Init(Filename const& pluginFolder) {
    strings_.clear();
    descriptions_.clear();
    // The object is emptied and made not current first, so a failing Init leaves no stale resource
    // current.
    if (host::state().resource == this)
        host::state().resource = nullptr;

    std::filesystem::path const res = std::filesystem::path(host::utf8(pluginFolder.GetString())) / "res";
    std::map<Int32, String> strings;
    std::map<String::Chars, std::vector<DescriptionParameter>> descriptions;

    std::filesystem::path const table = res / "strings.str";
    std::string text;
    // A missing or unreadable string table fails the whole Init, while the description folder is
    // optional.
    if (!readFile(table, text))
        return false;
    std::vector<std::string> const tableLines = lines(text);
    for (std::size_t n = 0; n < tableLines.size(); ++n) {
        if (isSkipped(tableLines[n]))
            continue;
        Int32 id;
        std::string value;
        // A malformed line or a repeated id reports the 1-based line number and fails Init.
        if (!parseStringLine(tableLines[n], id, value) || strings.contains(id)) {
            report(table, n + 1);
            return false;
        }
        strings[id] = String(value.c_str());
    }

    std::error_code ec;
    std::filesystem::path const folder = res / "description";
    // is_directory and the iterator's construction report errors through ec rather than throwing,
    // and either failing means no description is read.
    if (std::filesystem::is_directory(folder, ec)) {
        for (auto const& entry : std::filesystem::directory_iterator(folder, ec)) {
            // Only .res files count. A description is found under its file's stem, so box.res is
            // found as box.
            if (entry.path().extension() != ".res")
                continue;
            if (!readFile(entry.path(), text))
                return false;
            std::vector<DescriptionParameter> params;
            std::vector<std::string> const descLines = lines(text);
            for (std::size_t n = 0; n < descLines.size(); ++n) {
                if (isSkipped(descLines[n]))
                    continue;
                DescriptionParameter p;
                if (!parseDescriptionLine(descLines[n], p)) {
                    report(entry.path(), n + 1);
                    return false;
                }
                params.push_back(p);
            }
            descriptions[String(entry.path().stem().string().c_str()).chars()] = params;
        }
    }

    strings_ = std::move(strings);
    descriptions_ = std::move(descriptions);
    host::state().resource = this;
    return true;
}

String GeResource::LoadString(Int32 id) const {
    auto const& overrides = host::state().stringOverrides;
    // Host overrides take precedence over the table, and an override holding no value makes the id
    // read as an empty string.
    if (auto o = overrides.find(id); o != overrides.end())
        return o->second.value_or(String());
    auto it = strings_.find(id);
    return it != strings_.end() ? it->second : String();
}

std::vector<DescriptionParameter> const* GeResource::GetDescription(String const& name) const {
    auto it = descriptions_.find(name.chars());
    return it != descriptions_.end() ? &it->second : nullptr;
}

String GeLoadString(Int32 id) {
    GeResource const* r = host::state().resource;
    // With no current resource, every id reads as empty.
    return r ? r->LoadString(id) : String();
}

String GeLoadString(Int32 id, String const& p1) {
    String const text = GeLoadString(id);
    Int32 mark = 0;
    // Only the first # is replaced by p1, and text without # comes back unchanged. For example,
    // "Hello #!" with "world" gives "Hello world!".
    if (!text.FindFirst(String("#"), &mark))
        return text;
    return text.SubStr(0, mark) + p1 + text.SubStr(mark + 1, text.GetLength());
}

Filename GeGetPluginPath() {
    return host::state().pluginFolder;
}
