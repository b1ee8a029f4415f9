#pragma once
// A fingerprint of a mesh, bit for bit: every point coordinate, polygon corner and material,
// texture corner and selection, fed in order through 64-bit FNV-1a. Two meshes with the same
// fingerprint hold the same values to the last bit (barring a collision), so a recorded
// fingerprint pins a whole evaluation down without storing its output. Shared by the reference
// tests and the benchmarks that check their plant against them.

#include <bit>
#include <cstdint>
#include <string>

#include "vd/MeshData.h"

namespace meshhash {

class Fnv1a {
public:
    void add(std::uint64_t word) {
        for (int i = 0; i < 8; ++i) {
            hash_ ^= (word >> (8 * i)) & 0xffu;
            hash_ *= 0x100000001b3ull;
        }
    }
    void add(double d) { add(std::bit_cast<std::uint64_t>(d)); }
    void add(int i) { add(static_cast<std::uint64_t>(static_cast<std::int64_t>(i))); }
    void add(unsigned int i) { add(static_cast<std::uint64_t>(i)); }
    void add(mt::Point const& p) {
        add(p.x);
        add(p.y);
        add(p.z);
    }
    void add(std::string const& s) {
        add(static_cast<std::uint64_t>(s.size()));
        for (char c : s)
            add(static_cast<std::uint64_t>(static_cast<unsigned char>(c)));
    }
    std::uint64_t value() const { return hash_; }

private:
    std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

/// The fingerprint of everything `mesh` holds: counts first, so that lists of other lengths
/// never meet the same stream of values.
inline std::uint64_t of(vd::MeshData const& mesh) {
    Fnv1a h;
    h.add(static_cast<std::uint64_t>(mesh.points.size()));
    for (mt::Point const& p : mesh.points)
        h.add(p);
    h.add(static_cast<std::uint64_t>(mesh.polygons.size()));
    for (vd::Polygon const& p : mesh.polygons) {
        h.add(p.a);
        h.add(p.b);
        h.add(p.c);
        h.add(p.d);
        h.add(p.material);
    }
    h.add(static_cast<std::uint64_t>(mesh.texturePolygons.size()));
    for (vd::TexturePolygon const& t : mesh.texturePolygons)
        for (mt::Point const& corner : t.p)
            h.add(corner);
    h.add(static_cast<std::uint64_t>(mesh.selections.size()));
    for (auto const& [name, members] : mesh.selections) {
        h.add(name);
        h.add(static_cast<std::uint64_t>(members.size()));
        for (int m : members)
            h.add(m);
    }
    return h.value();
}

} // namespace meshhash
