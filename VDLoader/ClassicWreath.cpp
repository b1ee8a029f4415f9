/*
 * Places copies of the wreath's first child on a circle. classicWreathLinks builds one frame per
 * copy. ClassicWreath::evaluate reads the count, radius and three state values from the parameter
 * set and passes them to it. It adds the copies' segment only when the mask asks for distributed
 * links.
 */
#include "ClassicWreath.h"

#include <numbers>
#include <utility>

#include "ClassicCopies.h"
#include "mt/Matrix.h"
#include "vd/Count.h"
#include "vd/ParameterSet.h"

namespace vd {

namespace {

// Parameter ids
constexpr long idNumber = 20700;
constexpr long idRadius = 20701;

} // namespace

// Placement

bool classicWreathLinks(double number, double radius, double state6003, double state6000, double state6004,
                        std::vector<Link>& links) {
    // The number itself is bounded, so the copies' places follow the copies that are made.
    double const n = finiteCount(number);
    // Written negated so that a NaN count fails too; then nothing is appended.
    if (!(n > 1e-8))
        return false;
    int const count = copyCount(n, false);

    links.reserve(links.size() + static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Out along y, then about z: the copy turns with its place on the circle.
        mt::BaseMatrix<double> m;
        // The angle step uses the unrounded n: n = 8.5 makes 8 copies 2 pi / 8.5 apart, leaving a
        // gap after the last.
        mt::zrotate(m, -(i / n) * std::numbers::pi * 2);
        mt::translate(m, mt::Vector(0.0, radius, 0.0));
        // The parameter i / n runs from 0 up to below 1.
        links.emplace_back(m, i / n, count, i, state6003, state6000, state6004);
    }
    return true;
}

// Description

bool ClassicWreath::init(ParameterSet& params, double size) {
    if (!ClassicSimple::init(params, size))
        return false;
    params.setFloat(idNumber, 8.0);
    params.setFloat(idRadius, size / 2.0);
    return true;
}

std::string ClassicWreath::type() const {
    return "ClassicWreath";
}

bool ClassicWreath::getLinkBehaviour(ParameterSet const&, std::vector<LinkTypeFlag>& flags,
                                     unsigned int nChildren) const {
    copyFirstChild(flags, nChildren);
    return true;
}

// Evaluation

int ClassicWreath::evaluate(ParameterSet const& params, OGeomStream&, int mask, std::vector<LinkSegment>& segments,
                            double) {
    double const number = params.getFloat(idNumber);
    double const radius = params.getFloat(idRadius);
    double const s6003 = params.getFloat(ReservedId::Thickness);
    double const s6000 = params.getFloat(ReservedId::Growth);
    double const s6004 = params.getFloat(ReservedId::Density);

    int result = 0;
    LinkSegment copies(LinkDistributed);
    // The short-circuit builds the links only when the mask holds the distributed bit.
    if ((mask & LinkDistributed) && classicWreathLinks(number, radius, s6003, s6000, s6004, copies.links)) {
        segments.push_back(std::move(copies));
        result |= LinkDistributed;
    }
    // The still segment is added independently of whether the copies succeeded.
    return result | appendStillLink(mask, segments);
}

} // namespace vd
