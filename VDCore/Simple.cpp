/*
 * Gives the plainest node behaviour, which the solid primitives build on: it sets no parameters,
 * makes no mesh and deforms nothing. Every child is linked as LinkOther, and evaluation passes one
 * empty LinkOther segment on when the mask asks for it.
 */
#include "vd/Simple.h"

namespace vd {

bool Simple::init(ParameterSet&, double) {
    return true;
}

std::string Simple::type() const {
    return "Simple";
}

bool Simple::makesMesh(ParameterSet const&) const {
    return false;
}

bool Simple::writesNothing(ParameterSet const&) const {
    return false;
}

// Appends rather than replaces, so flags already in the vector keep their place.
bool Simple::getLinkBehaviour(ParameterSet const&, std::vector<LinkTypeFlag>& flags,
                              unsigned int nChildren) const {
    flags.insert(flags.end(), nChildren, LinkOther);
    return true;
}

int Simple::evaluate(ParameterSet const&, OGeomStream&, int mask, std::vector<LinkSegment>& segments,
                     double) {
    // A mask without LinkOther yields 0 and leaves segments untouched.
    if (!(mask & LinkOther))
        return 0;
    LinkSegment seg(LinkOther);
    seg.links.emplace_back();
    segments.push_back(seg);
    return LinkOther;
}

bool Simple::getObjSpline(ParameterSet const&, Spline&) const {
    return false;
}

int Simple::isDeformer() const {
    return 0;
}

bool Simple::deform(ParameterSet const&, EditableMesh&) const {
    return false;
}

bool Simple::deform(ParameterSet const&, EditableMesh&, std::vector<LinkSegment>&, void*) const {
    return false;
}

bool Simple::deform(ParameterSet const&, Spline&, mt::BaseMatrix<double> const&) const {
    return false;
}

} // namespace vd
