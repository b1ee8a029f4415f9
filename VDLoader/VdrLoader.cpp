/*
 * Keeps the per-root state of a hierarchy walk along with the base loader's settings, splines and
 * name map. HierarchyHelp points at a material list its caller owns and selects an entry by index,
 * appending a material whose name is not yet listed. init writes fixed import settings.
 * createSpline spreads the points evenly over one linear segment and hands it to the spline
 * overload. objectExists and objectRegister keep a struct-name to object-name map in which the
 * first registration wins.
 */
#include "vd/VdrLoader.h"

#include "vd/Message.h"
#include "vd/ParameterSet.h"
#include "vd/SplineData.h"

namespace vd {

// Hierarchy state

HierarchyHelp::HierarchyHelp(std::vector<VdrMaterial>& materials, ObjectNameMap& objects, Progress& progress,
                             bool hide)
    : hide(hide), materials_(&materials), objects_(&objects), progress_(&progress) {
    // Appended whatever the list holds: each root has a "Default" of its own.
    materials.push_back(material_);
    // The appended entry's index: a list already holding two materials yields 2.
    materialId_ = static_cast<int>(materials.size() - 1);
}

void HierarchyHelp::setCurrentMaterial(VdrMaterial const& material) {
    material_ = material;
    std::vector<VdrMaterial>& list = *materials_;
    // Entries match by name alone: a known name selects the old entry, whose stored values stay as
    // they were, while material_ takes the new ones.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].name == material.name) {
            materialId_ = static_cast<int>(i);
            return;
        }
    list.push_back(material);
    materialId_ = static_cast<int>(list.size() - 1);
}

// Loader

bool VdrLoader::init(ParameterSet& settings, double size) {
    settings.setFloat(ImportSetting::UnitScale, size);
    settings.setInt(ImportSetting::CircleMode, 1);
    settings.setBool(ImportSetting::CurvatureFractional, false);
    settings.setBool(ImportSetting::HornSplineInterpolated, false);
    settings.setBool(ImportSetting::TreePathInterpolated, false);
    return true;
}

bool VdrLoader::load(ParameterSet const&, std::string const&) {
    // The walk over a file's hierarchy is not built yet: no file loads.
    return false;
}

std::string VdrLoader::createSpline(std::string const& name, bool profile, Matrix const& matrix,
                                    ImportSplineType type, bool closed, unsigned int subdivision,
                                    Points const& points) {
    SplineData spline;
    auto const n = static_cast<unsigned int>(points.size());
    if (!spline.init(n, 1))
        return std::string();
    // A single point has no run to divide: it sits at parameter 0.
    double const last = n > 1 ? static_cast<double>(n - 1) : 1.0;
    for (unsigned int i = 0; i < n; ++i)
        spline.setLinearPoint(i, static_cast<double>(i) / last, points[i]);
    spline.setSegment(0, n, closed);
    spline.finish();
    return createSpline(name, profile, matrix, type, subdivision, spline);
}

std::string VdrLoader::objectExists(std::string const& structName) const {
    auto const it = objects_.find(structName);
    return it == objects_.end() ? std::string() : it->second;
}

bool VdrLoader::objectRegister(std::string const& structName, std::string const& objectName) {
    if (structName.empty() || objectName.empty())
        return false;
    // emplace leaves an existing mapping alone: a repeated struct name keeps its first object
    // name, yet the call still returns true.
    objects_.emplace(structName, objectName);
    return true;
}

} // namespace vd
