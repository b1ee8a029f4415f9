#pragma once
/// The palette-layout and documentation commands of the plug-in's menu.

#include "c4d.h"

/// Loads the plug-in's palette layout, "res/Verdo.l4d", into the host.
class Toolbar : public CommandData {
public:
    /// True whatever the load answers.
    Bool Execute(BaseDocument* doc) override;
    Int32 GetState(BaseDocument* doc) override;
};

/// Opens the online documentation for this operating system, language and core version.
class Website : public CommandData {
public:
    /// False without a documentation address (string 10020); otherwise whether the browser opened.
    Bool Execute(BaseDocument* doc) override;
    Int32 GetState(BaseDocument* doc) override;
};

/// The documentation address for an operating system (GeGetCurrentOS), or empty without a base
/// address.
String DocumentationAddress(Int32 os);
