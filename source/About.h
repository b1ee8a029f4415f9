#pragma once
/// The About command and its modal dialog: a splash image, the core version with the build date,
/// and two lines about the maker. Further About instances serve as the menu's separators.

#include "c4d.h"

class AboutDialog : public GeModalDialog {
public:
    Bool CreateLayout() override;
    Bool InitValues() override;
    /// OK closes the dialog; other ids go to the host.
    Bool Command(Int32 id, BaseContainer const& msg) override;
};

class About : public CommandData {
public:
    /// Opens the dialog modally at the host's default place and size; answers Open's result.
    Bool Execute(BaseDocument* doc) override;
    Int32 GetState(BaseDocument* doc) override;
    Bool RestoreLayout(void* secret) override;

private:
    AboutDialog dialog_;
};
