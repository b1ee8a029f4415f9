/*
 * Turns host type numbers into names a user reads, makes counts with their nouns, and hands out
 * unique names. Built-in object and tag types get fixed names; any other type is looked up in the
 * session's registrations.
 */
#include "Names.h"

#include "Material.h"
#include "PointObject.h"
#include "Primitives.h"
#include "VariableTag.h"

namespace cli {

namespace {

// A type with no registration in the session is shown by its number, e.g. "type 7".
std::string registeredName(host::Session const& session, Int32 type) {
    host::Registration const* r = session.registration(type);
    if (!r)
        return "type " + std::to_string(type);
    return host::menuName(r->name);
}

} // namespace

std::string objectTypeName(host::Session const& session, Int32 type) {
    switch (type) {
    case Onull: return "Null";
    case Opolygon: return "Polygon";
    case Ospline: return "Spline";
    case Oline: return "Line";
    case Osphere: return "Sphere";
    case Onside: return "n-Side";
    case Ocircle: return "Circle";
    case Oarc: return "Arc";
    case Osweep: return "Sweep";
    case Ohair: return "Hair";
    case Ocube: return "Cube";
    case Ocone: return "Cone";
    case Odisc: return "Disc";
    case Ocylinder: return "Cylinder";
    // A single polygon reads the same as an ordinary polygon object.
    case Osinglepoly: return "Polygon";
    case Oinstance: return "Instance";
    case Offd: return "FFD";
    default: return registeredName(session, type);
    }
}

std::string tagTypeName(host::Session const& session, Int32 type) {
    switch (type) {
    case Tuvw: return "UVW";
    case Tpolygonselection: return "Selection";
    case Tline: return "Line";
    case Tphong: return "Phong";
    case Tdisplay: return "Display";
    case Ttexture: return "Texture";
    default: return registeredName(session, type);
    }
}

std::string counted(std::size_t n, char const* one, char const* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string UniqueNames::make(std::string const& name) {
    if (used_.insert(name).second)
        return name;
    // The counter starts at 2 only on the first clash of this name; later clashes pick up from
    // where the last one stopped, since `k` refers to the stored value.
    unsigned long long& k = next_.try_emplace(name, 2).first->second;
    std::string n;
    // This loops because a suffixed form may already be taken as a name of its own. For example,
    // after "a_2" and "a", another "a" skips "a_2" and gets "a_3", which leaves the counter at 4.
    do {
        n = name + "_" + std::to_string(k++);
    } while (!used_.insert(n).second);
    return n;
}

} // namespace cli
