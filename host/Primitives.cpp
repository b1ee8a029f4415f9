#include "Primitives.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "HostState.h"

Bool FfdObject::ResizeObject(Int32 pcnt) {
    if (pcnt < 0 || host::allocationFails())
        return false;
    points_.resize(static_cast<size_t>(pcnt));
    return true;
}

BaseObject* FfdObject::cloneOwn() const {
    return filled(new FfdObject(), [this](FfdObject& c) { c.points_ = points_; });
}

namespace {

/// The Bernstein polynomials of degree n - 1 at t: C(n - 1, k) t^k (1 - t)^(n - 1 - k), k from 0.
void bernstein(Int32 n, double t, std::vector<double>& out) {
    out.assign(static_cast<std::size_t>(n), 0.0);
    out[0] = 1.0;
    // Raises the degree one step at a time, as de Casteljau's triangle does.
    for (Int32 d = 1; d < n; ++d)
        for (Int32 k = d; k >= 0; --k)
            out[static_cast<std::size_t>(k)] = (k < d ? (1.0 - t) * out[static_cast<std::size_t>(k)] : 0.0) +
                                               (k > 0 ? t * out[static_cast<std::size_t>(k - 1)] : 0.0);
}

} // namespace

Bool FfdObject::DeformPoint(Vector64& p) const {
    BaseContainer const* bc = GetDataInstance();
    Int32 const nx = bc->GetInt32(FFDOBJECT_SUBX, 3), ny = bc->GetInt32(FFDOBJECT_SUBY, 3),
                nz = bc->GetInt32(FFDOBJECT_SUBZ, 3);
    if (nx < 2 || ny < 2 || nz < 2 ||
        static_cast<std::int64_t>(nx) * ny * nz != static_cast<std::int64_t>(points_.size()))
        return false;
    Vector64 const size = bc->GetVector(FFDOBJECT_SIZE, Vector64(300.0, 300.0, 300.0));
    // The box's own coordinates, 0 to 1 from its low corner to its high one.
    double const q[3] = {p.x / size.x + 0.5, p.y / size.y + 0.5, p.z / size.z + 0.5};
    constexpr double slack = 1e-12;
    for (double v : q)
        if (!(v >= -slack && v <= 1.0 + slack))
            return false;
    // Kept between calls: a deformation asks once per point.
    static thread_local std::vector<double> bx, by, bz;
    bernstein(nx, q[0], bx);
    bernstein(ny, q[1], by);
    bernstein(nz, q[2], bz);
    Vector64 sum;
    for (Int32 z = 0; z < nz; ++z)
        for (Int32 y = 0; y < ny; ++y) {
            double const w = by[static_cast<std::size_t>(y)] * bz[static_cast<std::size_t>(z)];
            for (Int32 x = 0; x < nx; ++x)
                sum = sum + points_[static_cast<std::size_t>(x + y * nx + z * nx * ny)] * (bx[static_cast<std::size_t>(x)] * w);
        }
    p = sum;
    return true;
}
