#pragma once
/// The plug-in ids by which the host, stored documents and the plug-in's own parts know each
/// element, and the plug-in messages exchanged with the classic plug-in.

#include "HostTypes.h"

namespace PluginId {
constexpr Int32 BranchObject = 1009761;
constexpr Int32 PhyllotaxisObject = 1009762;
constexpr Int32 CurvatureSpline = 1011291;
constexpr Int32 HydraObject = 1010598;
constexpr Int32 TropismObject = 1011500;
constexpr Int32 DeviationObject = 1015132;
constexpr Int32 VariationObject = 1011514;
constexpr Int32 DataTag = 1011272;
constexpr Int32 GrassTag = 1019021;
constexpr Int32 AboutCommand = 1011502;
constexpr Int32 PaletteCommand = 1011501;
constexpr Int32 DocumentationCommand = 1011969;
constexpr Int32 SeparatorA = 1011610;
constexpr Int32 SeparatorB = 1011611;
constexpr Int32 SeparatorC = 1011612;
constexpr Int32 SceneLoader = 1009919;
constexpr Int32 SceneLoaderDescription = 1011638;
constexpr Int32 CurveDataType = 1010405;
constexpr Int32 CurveGui = 1010406;
} // namespace PluginId

namespace PluginMessageId {
/// The classic plug-in announces itself.
constexpr Int32 ClassicAnnounce = 1011616;
/// Our answer to that announcement.
constexpr Int32 ClassicAnswer = 1011618;
/// Hands the plant-file import settings to the classic plug-in for one of its modes.
constexpr Int32 ClassicImport = 1011639;
} // namespace PluginMessageId
