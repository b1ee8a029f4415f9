#pragma once
// The part of a classic tree's conversion that can be checked on its own: the tropism strength
// laid along the stem's stations.

#include "ClassicTree.h"
#include "vd/CurveParam.h"

namespace vd {

/// The strength curve of a converted tree's tropism deformer: a polyline over the station
/// parameters whose area over each step, by the trapezoid rule, equals (p - g) times the length
/// of the step before it, p and g being the photo- and gravitropism (clamped to [0, 1]) at the
/// step's start over G. It runs while the previous station lies at or below G, and stops at the
/// last station that has a frame; a station at the parameter of the one before adds no vertex.
CurveParam treeTropismStrength(ClassicStations const& stations, SpineFrames const& frames, double G,
                               CurveParam const& phototropism, CurveParam const& gravitropism);

} // namespace vd
