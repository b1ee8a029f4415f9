#pragma once
// The mode sweeps' measure of one plant file: it is imported through the program in both modes
// and the two OBJs are compared by what a viewer sees of them (their faces, the places of their
// corners, their bounds and each material's texture coordinates), then held to the rows of a
// table that say where, and how far, the two modes may part.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "../PlantText.h"
#include "ProgramRun.h"
#include "Sample.h"

namespace sweeptest {

using namespace clitest;
using importtest::profile;

/// What a viewer sees of one OBJ.
struct Shown {
    int exit = -1;
    std::string output;
    std::size_t faces = 0;
    /// Places the faces' corners take, told apart at a thousandth of a unit.
    std::size_t points = 0;
    /// The box around the faces' corners (minimum x, y, z, then maximum); none without faces.
    std::array<double, 6> box{0, 0, 0, 0, 0, 0};
    /// Faces of no area, and faces of fewer than 3 or more than 4 corners or bad indices.
    std::size_t flat = 0, malformed = 0;
    /// Per material, the range its faces' texture coordinates span: u from, u to, v from, v to.
    std::map<std::string, std::array<double, 4>> uv;
    /// The places of the faces' corners, each once.
    std::vector<std::array<double, 3>> corners;
};

inline Shown measure(ObjFile const& obj) {
    Shown s;
    s.faces = obj.faces;
    s.malformed = obj.badIndices.size();
    if (s.malformed > 0)
        return s;
    std::set<std::array<long long, 3>> places;
    std::array<double, 6> box{1e300, 1e300, 1e300, -1e300, -1e300, -1e300};
    for (auto const& face : obj.corners)
        for (std::size_t i : face) {
            auto const& v = obj.vertices[i];
            places.insert({std::llround(v[0] * 1e3), std::llround(v[1] * 1e3), std::llround(v[2] * 1e3)});
            for (std::size_t k = 0; k < 3; ++k) {
                box[k] = std::min(box[k], v[k]);
                box[k + 3] = std::max(box[k + 3], v[k]);
            }
        }
    s.points = places.size();
    for (auto const& p : places)
        s.corners.push_back({p[0] * 1e-3, p[1] * 1e-3, p[2] * 1e-3});
    if (!obj.corners.empty())
        s.box = box;
    for (std::size_t f = 0; f < obj.corners.size(); ++f)
        for (std::size_t t : obj.cornerUvs[f]) {
            auto const [at, fresh] =
                s.uv.try_emplace(obj.faceMaterials[f], std::array<double, 4>{1e300, -1e300, 1e300, -1e300});
            std::array<double, 4>& r = at->second;
            auto const& c = obj.uvs.at(t);
            r = {std::min(r[0], c[0]), std::max(r[1], c[0]), std::min(r[2], c[1]), std::max(r[3], c[1])};
        }
    double const size = std::max({box[3] - box[0], box[4] - box[1], box[5] - box[2], 1.0});
    for (std::size_t f = 0; f < obj.corners.size(); ++f) {
        std::array<double, 3> const n = areaVector(obj, f);
        if (std::hypot(n[0], n[1], n[2]) <= 1e-18 * size * size)
            ++s.flat;
    }
    return s;
}

/// The measures of two showings that differ: faces, points (by more than a hundredth), the box
/// (by more than a fifth of a percent of the plant's size), the texture coordinates (the
/// materials, or the range one of them spans) and, where asked for, the places of the corners (one
/// lies farther than half a percent of the plant's size from every corner of the other).
enum Measure : unsigned { Faces = 1, Points = 2, Bounds = 4, Texture = 8, Places = 16 };

/// How far the farthest corner of either showing lies from the other's corners.
inline double farthest(Shown const& a, Shown const& b) {
    auto from = [](std::vector<std::array<double, 3>> const& x, std::vector<std::array<double, 3>> const& y) {
        double worst = 0.0;
        for (auto const& p : x) {
            double best = 1e300;
            for (auto const& q : y) {
                double const d = (p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
                                 (p[2] - q[2]) * (p[2] - q[2]);
                best = std::min(best, d);
            }
            worst = std::max(worst, best);
        }
        return std::sqrt(worst);
    };
    return std::max(from(a.corners, b.corners), from(b.corners, a.corners));
}

/// How far the farthest corner of either showing lies from the other's, in percent of the
/// plant's size; 0 where either draws nothing.
inline double distancePercent(Shown const& a, Shown const& b) {
    if (a.faces == 0 || b.faces == 0)
        return 0.0;
    double size = 0.0;
    for (std::size_t k = 0; k < 3; ++k)
        size = std::max({size, a.box[k + 3] - a.box[k], b.box[k + 3] - b.box[k]});
    return size > 0.0 ? 100.0 * farthest(a, b) / size : 0.0;
}

/// `distance` is the showings' distancePercent where the places are compared, 0 where not.
inline unsigned differences(Shown const& a, Shown const& b, double distance = 0.0) {
    unsigned d = 0;
    if (distance > 0.5)
        d |= Places;
    if (a.faces != b.faces)
        d |= Faces;
    if (std::max(a.points, b.points) - std::min(a.points, b.points) >
        0.01 * double(std::max(a.points, b.points)))
        d |= Points;
    if ((a.faces == 0) != (b.faces == 0)) {
        d |= Bounds;
    } else if (a.faces > 0) {
        double const size = std::max({a.box[3] - a.box[0], a.box[4] - a.box[1], a.box[5] - a.box[2]});
        for (std::size_t k = 0; k < 6; ++k)
            if (std::abs(a.box[k] - b.box[k]) > 0.002 * size + 0.02)
                d |= Bounds;
    }
    // Where one showing draws nothing, its materials say nothing more than its faces do.
    if (a.faces == 0 || b.faces == 0)
        return d;
    if (a.uv.size() != b.uv.size())
        d |= Texture;
    for (auto const& [material, range] : a.uv) {
        auto const other = b.uv.find(material);
        if (other == b.uv.end()) {
            d |= Texture;
            continue;
        }
        for (std::size_t k = 0; k < 4; ++k)
            if (std::abs(range[k] - other->second[k]) > 1e-6 * std::max(1.0, std::abs(range[k])))
                d |= Texture;
    }
    return d;
}

inline std::string measures(unsigned d) {
    std::string out;
    for (auto const& [bit, name] : {std::pair{Faces, "faces"},
                                    {Points, "points"},
                                    {Bounds, "bounds"},
                                    {Texture, "texture"},
                                    {Places, "places"}})
        if (d & bit)
            out += (out.empty() ? "" : ", ") + std::string(name);
    return out.empty() ? "nothing" : out;
}

inline std::ostream& operator<<(std::ostream& os, Shown const& s) {
    os << s.faces << " faces, " << s.points << " points";
    if (s.faces > 0)
        os << ", x " << s.box[0] << ".." << s.box[3] << ", y " << s.box[1] << ".." << s.box[4] << ", z "
           << s.box[2] << ".." << s.box[5];
    for (auto const& [material, r] : s.uv)
        os << ", " << (material.empty() ? "(no material)" : material) << " u " << r[0] << ".." << r[1]
           << " v " << r[2] << ".." << r[3];
    return os;
}

/// Holds the two showings of one file to the rows of a table that hold for it: both well formed;
/// alike under no row; under rows, different, and in nothing but what they allow. `d` is what
/// differs between them.
template <typename Row>
inline void expectPartedAsListed(Shown const& mesh, Shown const& objects, unsigned d,
                          std::vector<Row const*> const& why) {
    EXPECT_EQ(mesh.malformed + objects.malformed, 0u) << "faces of 3 or 4 corners that exist";
    EXPECT_EQ(mesh.flat, 0u) << "a face of no area in mesh mode";
    EXPECT_EQ(objects.flat, 0u) << "a face of no area in objects mode";
    unsigned allowed = 0;
    std::string reasons;
    for (Row const* p : why) {
        allowed |= p->differs;
        reasons += std::string("\n  ") + p->why;
    }
    std::ostringstream seen;
    seen << "mesh: " << mesh << "\nobjects: " << objects << "\ndiffer in: " << measures(d);
    if (why.empty()) {
        EXPECT_EQ(d, 0u) << "no rule parts the modes here\n" << seen.str();
    } else {
        EXPECT_NE(d, 0u) << "the table says the modes part here, and they do not:" << reasons << "\n"
                         << seen.str();
        EXPECT_EQ(d & ~allowed, 0u) << "they differ in " << measures(d & ~allowed) << ", beyond the table's"
                                    << reasons << "\n"
                                    << seen.str();
    }
}

/// A file shown as the sweep measures it.
class Sweeping : public VerdoHost {
protected:
    Shown show(std::string const& file, char const* mode) const {
        Imported const r = importInMode(file, mode, options);
        Shown s;
        if (r.run.exit == 0)
            s = measure(r.obj);
        s.exit = r.run.exit;
        s.output = r.run.out + r.run.err;
        return s;
    }

    /// Further options of every import, as the command line takes them (a unit: "--unit", "37").
    std::vector<std::string> options;
};


/// Whether a list of names separated by blanks holds `name`, or "*" for every one.
inline bool listed(char const* list, std::string const& name) {
    std::istringstream words(list);
    for (std::string w; words >> w;)
        if (w == "*" || w == name)
            return true;
    return false;
}

/// The figures of the table against the files: no file lies farther apart than the largest
/// figure of its rows, and each figure is the largest distance of the files it is the largest
/// figure for (to half a percent).
class Figures {
public:
    template <typename Row> void expectWithin(double distance, std::vector<Row const*> const& why) {
        Row const* governing = nullptr;
        for (Row const* p : why)
            if (!governing || p->upTo > governing->upTo)
                governing = p;
        if (!governing || governing->upTo <= 0.0) {
            EXPECT_LE(distance, 0.5) << "no figure for these parts";
            return;
        }
        EXPECT_LE(distance, governing->upTo) << "beyond the figure of " << governing->why;
        // Rows of one reason may give it several figures (by how far a case goes): each is a
        // figure of its own.
        double& largest = largestOf[{governing->why, governing->upTo}];
        largest = std::max(largest, distance);
    }
    void expectTight() const {
        if (sampling())
            return; // the file that reaches a figure may lie outside the sample
        for (auto const& [figure, largest] : largestOf)
            EXPECT_GT(largest, figure.second - 0.5)
                << "the figure " << figure.second << "% is no longer reached: " << figure.first;
    }

private:
    std::map<std::pair<std::string, double>, double> largestOf;
};

/// Sweeping with each file judged against the rows of a table, and reported on request.
class Judging : public Sweeping {
protected:
    /// With VERDO_SWEEP_REPORT set, one line per file: what parts and how far, for the README's
    /// figures.
    static void report(std::string const& name, unsigned d, double distance) {
        if (std::getenv("VERDO_SWEEP_REPORT"))
            std::printf("%-60s %-40s %6.2f%%\n", name.c_str(), measures(d).c_str(), distance);
    }

    /// The plant imported in both modes and held to the rows `why` (reported under `name`, with
    /// its faces); the distance between its two showings, none where an import failed. `aside`
    /// sees both showings first and may check and set aside what the caller holds apart (faces of
    /// no area that some rows allow).
    template <typename Row, typename Aside>
    std::optional<double> judged(std::string const& text, std::string const& name,
                                 std::vector<Row const*> const& why, Aside&& aside) const {
        std::string const file = write("judged.vdr", text);
        Shown mesh = show(file, "mesh");
        Shown objects = show(file, "objects");
        EXPECT_EQ(mesh.exit, 0) << mesh.output;
        EXPECT_EQ(objects.exit, 0) << objects.output;
        if (mesh.exit != 0 || objects.exit != 0)
            return std::nullopt;
        aside(mesh, objects);
        double const distance = distancePercent(mesh, objects);
        unsigned const d = differences(mesh, objects, distance);
        report(name + " " + std::to_string(mesh.faces) + "/" + std::to_string(objects.faces), d, distance);
        expectPartedAsListed(mesh, objects, d, why);
        return distance;
    }
    template <typename Row>
    std::optional<double> judged(std::string const& text, std::string const& name,
                                 std::vector<Row const*> const& why) const {
        return judged(text, name, why, [](Shown&, Shown&) {});
    }
};

/// A range line's value: a, b, the formula, lo, hi.
inline std::string range(double a, double b, double lo, double hi, char const* formula = "id") {
    std::ostringstream text;
    text << a << "," << b << ",\"" << formula << "\"," << lo << "," << hi;
    return text.str();
}

/// A profile block of points (parameter, value); `across` writes each as (value, parameter).
inline std::string profileOf(char const* block, std::vector<std::array<double, 2>> const& points,
                      bool across = false) {
    std::vector<std::array<double, 3>> p;
    for (auto const& [x, y] : points)
        p.push_back(across ? std::array<double, 3>{y, x, 0} : std::array<double, 3>{x, y, 0});
    return profile(block, p);
}

} // namespace sweeptest
