/*
 * Registers the palette-layout and documentation commands under their menu sort prefixes, plus
 * three separator entries, all sharing one icon file. Each command's Execute passes its body to
 * guarded with a label and false. Website builds its address through DocumentationAddress from
 * resource strings and the core version, and it gets no address when the base string is empty.
 */
#include "Commands.h"

#include <new>

#include "About.h"
#include "Guard.h"
#include "PluginIds.h"
#include "Registration.h"
#include "Version.h"

namespace {

enum : Int32 {
    kPaletteName = 10013,
    kDocumentationName = 10014,
    kDocumentationBase = 10020,
    /// The language parameter's "=" and value.
    kDocumentationLanguage = 10021,
};

constexpr char kIcon[] = "brackenlab.tif";

/// The menu separators: names ending in "--" under the menu's sort prefixes.
struct Separator {
    Int32 id;
    char const* name;
};
constexpr Separator kSeparators[] = {
    {PluginId::SeparatorA, "#$08--"}, {PluginId::SeparatorB, "#$13--"}, {PluginId::SeparatorC, "#$15--"}};

} // namespace

Bool Toolbar::Execute(BaseDocument*) {
    return guarded("palette", Bool(false), [&]() -> Bool {
        LoadFile(GeGetPluginPath() + Filename("res") + Filename("Verdo.l4d"));
        return true;
    });
}

Int32 Toolbar::GetState(BaseDocument*) {
    return CMD_ENABLED;
}

// Any system other than OPERATINGSYSTEM_WIN maps to "mac". For Windows the result is base +
// "?action=docs&pf=c4d&os=win&lang" + the language string + "&ver=" + kCoreVersion. The language
// string supplies its own "=". An empty base gives an empty result, and Website::Execute then
// returns false without opening anything.
String DocumentationAddress(Int32 os) {
    String const base = GeLoadString(kDocumentationBase);
    if (!base.Content())
        return String();
    String const system = os == OPERATINGSYSTEM_WIN ? "win" : "mac";
    return base + String("?action=docs&pf=c4d&os=") + system + String("&lang") + GeLoadString(kDocumentationLanguage) +
           String("&ver=") + String(kCoreVersion);
}

Bool Website::Execute(BaseDocument*) {
    return guarded("documentation", Bool(false), [&]() -> Bool {
        String const address = DocumentationAddress(GeGetCurrentOS());
        return address.Content() && GeOpenHTML(address);
    });
}

Int32 Website::GetState(BaseDocument*) {
    return CMD_ENABLED;
}

bool RegisterCommands() {
    bool ok = true;
    // The registration call comes before `&& ok`, so every command is still registered after an
    // earlier one failed; ok only gathers the failures.
    ok = RegisterCommandPlugin(PluginId::PaletteCommand, String("#$06") + GeLoadString(kPaletteName), 0,
                               AutoBitmap(kIcon), String(), new (std::nothrow) Toolbar) &&
         ok;
    ok = RegisterCommandPlugin(PluginId::DocumentationCommand, String("#$07") + GeLoadString(kDocumentationName), 0,
                               AutoBitmap(kIcon), String(), new (std::nothrow) Website) &&
         ok;
    // The separators' results do not count: a missing line in the menu costs nothing.
    for (Separator const& s : kSeparators)
        RegisterCommandPlugin(s.id, s.name, 0, AutoBitmap(""), String(), new (std::nothrow) About);
    return ok;
}
