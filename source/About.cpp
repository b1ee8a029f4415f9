/*
 * Builds and runs the About dialog. The layout puts a splash bitmap button in one group, followed
 * by a version line, two static text lines and an OK button group. `Command` closes the dialog on
 * OK and passes other ids to the base dialog. The command opens the dialog through `guarded`,
 * which falls back to false. Registration installs one About command under the plug-in's command
 * id.
 */
#include "About.h"

#include <new>

#include "Guard.h"
#include "PluginIds.h"
#include "Registration.h"
#include "Version.h"

namespace {

// kTitle and kMenuName are string resource ids read through `GeLoadString`; the others are gadget
// ids within the dialog.
enum : Int32 {
    kTitle = 10012,
    kMenuName = 10011,
    kGroup = 1000,
    kSplash = 1001,
    kVersionText = 1002,
    kMakerText = 1003,
    kWebText = 1004,
};

constexpr char kSplashFile[] = "verdo5.tif";
constexpr char kMakerLine[] = "Verdo is made by the Verdo developers.";
constexpr char kWebLine[] = "www.example.org/verdo";

} // namespace

Bool AboutDialog::CreateLayout() {
    GeModalDialog::CreateLayout();
    SetTitle(GeLoadString(kTitle));
    GroupBegin(kGroup, BFH_SCALEFIT | BFV_SCALEFIT, 0, 5, String(), 0);

    BaseContainer splash;
    // With BITMAPBUTTON_BUTTON set to false, the bitmap is shown as an image rather than as a
    // clickable button.
    splash.SetBool(BITMAPBUTTON_BUTTON, false);
    AddCustomGui(kSplash, CUSTOMGUI_BITMAPBUTTON, "Splash", BFH_CENTER | BFV_CENTER, 10, 10, splash);
    // `FindCustomGui` may give null, so the button is checked before the image is set.
    auto* button = static_cast<BitmapButtonCustomGui*>(FindCustomGui(kSplash, CUSTOMGUI_BITMAPBUTTON));
    Filename image;
    // Without the image the button stays empty; the dialog is still useful.
    if (button && GeSearchFile(GeGetPluginPath(), kSplashFile, &image))
        button->SetImage(image, false);

    // The line joins kCoreVersion and `VerdoBuildDate()` as "Core Version <version> (<build
    // date>)".
    AddStaticText(kVersionText, BFH_LEFT, 0, 0,
                  String("Core Version ") + String(kCoreVersion) + String(" (") + String(VerdoBuildDate()) +
                      String(")"),
                  BORDER_NONE);
    AddStaticText(kMakerText, BFH_LEFT, 0, 0, kMakerLine, BORDER_NONE);
    AddStaticText(kWebText, BFH_LEFT, 0, 0, kWebLine, BORDER_NONE);
    AddDlgGroup(DR_OK);
    GroupEnd();
    return true;
}

Bool AboutDialog::InitValues() {
    return true;
}

Bool AboutDialog::Command(Int32 id, BaseContainer const& msg) {
    if (id == DLG_OK) {
        // The OK button carries no choice; its value is read as the host hands it over.
        (void)msg.GetInt32(BFM_ACTION_VALUE);
        Close(false);
        return true;
    }
    return GeModalDialog::Command(id, msg);
}

Bool About::Execute(BaseDocument*) {
    // The "About" label and the false fallback go to `guarded`; the dialog's own `Open` result is
    // returned otherwise.
    return guarded("About", Bool(false), [&]() -> Bool {
        return dialog_.Open(-1, -1, 0, 0);
    });
}

Int32 About::GetState(BaseDocument*) {
    // The command is always enabled, whatever the document.
    return CMD_ENABLED;
}

Bool About::RestoreLayout(void* secret) {
    // The layout is restored under the same plug-in id with which the command registers.
    return dialog_.RestoreLayout(PluginId::AboutCommand, 0, secret);
}

bool RegisterAbout() {
    // The menu name is the loaded string prefixed with "#$05". The command object is allocated
    // with nothrow, so a failed allocation passes null to the registration call.
    return RegisterCommandPlugin(PluginId::AboutCommand, String("#$05") + GeLoadString(kMenuName), 0,
                                 AutoBitmap("brackenlab.tif"), String(), new (std::nothrow) About);
}
