#pragma once
/// A plug-in's resources: the string table and description resources of its "res" folder.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "HostString.h"

/// One parameter of a description resource: its id and its kind's word ("float", "int" ...).
struct DescriptionParameter {
    Int32 id;
    std::string kind;
    bool operator==(DescriptionParameter const&) const = default;
};

class GeResource {
public:
    GeResource() = default;
    ~GeResource();
    GeResource(GeResource const&) = delete;
    GeResource& operator=(GeResource const&) = delete;

    /// Loads the "res" folder of the plug-in's folder (`GeGetPluginPath`).
    Bool Init();
    /// Loads pluginFolder + "res". On success this resource serves `GeLoadString`; on failure
    /// (no string table, or a file that does not parse) it holds nothing.
    Bool Init(Filename const& pluginFolder);

    /// The string under id, empty when there is none.
    String LoadString(Int32 id) const;
    /// The description resource of that name, or null.
    std::vector<DescriptionParameter> const* GetDescription(String const& name) const;

private:
    std::map<Int32, String> strings_;
    std::map<String::Chars, std::vector<DescriptionParameter>> descriptions_;
};

/// The string under id in the resource most recently initialised; empty for a missing id.
String GeLoadString(Int32 id);
/// The same with its first '#' replaced by p1.
String GeLoadString(Int32 id, String const& p1);

/// The folder the plug-in was loaded from.
Filename GeGetPluginPath();
