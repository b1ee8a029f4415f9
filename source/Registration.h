#pragma once
/// The registration function of each element; each answers whether start-up may count it as
/// done. An element whose resource name string is missing is left out and counts as done.

/// The data tag.
bool RegisterVerdoTag();
/// The palette-layout and documentation commands (their result) and the menu separators.
bool RegisterCommands();
/// The component objects (their classes are in ComponentObjects.h).
bool RegisterBranchObject();
bool RegisterPhyllotaxisObject();
bool RegisterVariationObject();
bool RegisterHydraObject();
/// The curvature spline (CurvatureSplineData.h).
bool RegisterCurvatureSpline();
bool RegisterTropismObject();
bool RegisterDeviationObject();
/// The grass tag.
bool RegisterSwardoTag();
/// The About command; its name is never tested.
bool RegisterAbout();
/// The scene loader; false when its name string 10009 is missing.
bool RegisterVdrLoader();
