#include "Main.h"

#include <cstdint>

#include "Console.h"
#include "CurveDataType.h"
#include "PluginIds.h"
#include "Registration.h"
#include "UpdateFeedback.h"
#include "Version.h"

VerdoUpdateFeedback* updateFeedback = nullptr;
bool classicVerdoPluginLoaded = false;
GeResource resource;

namespace {

/// The load priority the plug-in asks for.
constexpr Int32 kPriority = 110;

/// One element registered at start-up, with the name its failure is reported under.
struct StartupRegistration {
    bool (*run)();
    char const* what;
};

/// In start-up order. A failure costs only that element and one debug-output line.
constexpr StartupRegistration kRegistrations[] = {
    {RegisterCurveDataType, "CurveDataType"},
    {RegisterVerdoTag, "VerdoTag"},
    {RegisterCommands, "Commands"},
    {RegisterBranchObject, "BranchObject"},
    {RegisterPhyllotaxisObject, "PhyllotaxisObject"},
    {RegisterVariationObject, "VariationObject"},
    {RegisterHydraObject, "HydraObject"},
    {RegisterCurvatureSpline, "CurvatureSpline"},
    {RegisterTropismObject, "TropismObject"},
    {RegisterDeviationObject, "DeviationObject"},
    {RegisterSwardoTag, "SwardoTag"},
};

} // namespace

Bool PluginMessage(Int32 id, void* data) {
    switch (id) {
    case PLUGINMESSAGE_PRIORITY:
        if (data)
            *static_cast<Int32*>(data) = kPriority;
        return true;
    case PLUGINMESSAGE_INIT_SYS:
        return resource.Init();
    case PluginMessageId::ClassicAnnounce:
        GePluginMessage(PluginMessageId::ClassicAnswer, nullptr);
        classicVerdoPluginLoaded = true;
        return true;
    default:
        return false;
    }
}

Bool PluginStart() {
    InitMessages();
    // A second start in one process (a second session) keeps the one feedback object.
    if (!updateFeedback)
        updateFeedback = new VerdoUpdateFeedback;
    for (StartupRegistration const& r : kRegistrations)
        if (!r.run())
            GeDebugOut(String("Verdo Error: no ") + String(r.what));
    GePrint(String("// ") + String(kVerdoProduct) + String(" (") + String(VerdoBuildDate()) +
            String(") loaded."));
    return RegisterAbout() && RegisterVdrLoader();
}

void PluginEnd() {
    delete updateFeedback;
    updateFeedback = nullptr;
}

extern "C" Int32 c4d_main(Int32 action, void* p1, void* p2, void*) {
    switch (action) {
    case PLUGINACTION_MESSAGE:
        return PluginMessage(static_cast<Int32>(reinterpret_cast<std::intptr_t>(p1)), p2) ? 1 : 0;
    case PLUGINACTION_START:
        return PluginStart() ? 1 : 0;
    case PLUGINACTION_END:
        PluginEnd();
        return 1;
    default:
        return 0;
    }
}
