#pragma once
/// Exact integration of a piecewise-linear density given by samples. A derived class supplies the
/// samples (strictly increasing x, the function is the straight line between two samples); this
/// class answers how much lies between a and b, and where the running total from a reaches a
/// target. Callers pass a <= b. Densities and targets are meant to be >= 0; a density that dips
/// below zero makes the running total fall, and a negative target is sought where the total
/// falls to it.

#include <cmath>

namespace mt {

class Integration {
public:
    virtual ~Integration() = default;

    /// Restarts the sample sequence.
    virtual void iterateInit() = 0;
    /// Positions the sequence at the last sample whose position is at most x.
    virtual void goTo(double x) = 0;
    /// Delivers the next sample and true, or false when the samples are exhausted.
    virtual bool iterate(double& x, double& f) = 0;

    /// The integral of the sampled function from a to b; 0 when there is no sample.
    double integrateOver(double a, double b) {
        iterateInit();
        goTo(a);
        double x0 = 0.0, f0 = 0.0;
        if (!iterate(x0, f0))
            return 0.0;
        double sum = 0.0;
        double x1 = 0.0, f1 = 0.0;
        while (iterate(x1, f1) && !(x0 > b)) {
            if (x1 >= a)
                sum += Segment::clipped(x0, f0, x1, f1, a, b).area();
            x0 = x1;
            f0 = f1;
        }
        return sum;
    }

    /// The position between a and b where the integral from a reaches target, rising to a
    /// positive target and falling to a negative one; the running total is compared with the
    /// target at the ends of the straight pieces. When it is never reached: the end of the last
    /// segment summed (b when the samples reach past b, else the last sample's position); a when
    /// there is no sample. Whatever the signs, the answer lies between a and b.
    double integrateUntil(double a, double b, double target) {
        iterateInit();
        goTo(a);
        double result = a;
        double sum = 0.0;
        double x0 = 0.0, f0 = 0.0;
        if (!iterate(x0, f0))
            return result;
        double x1 = 0.0, f1 = 0.0;
        while (iterate(x1, f1)) {
            if (x1 < a) {
                x0 = x1;
                f0 = f1;
                continue;
            }
            if (x0 > b)
                return result;
            Segment const seg = Segment::clipped(x0, f0, x1, f1, a, b);
            double const area = seg.area();
            // A negative target (a density below zero) is met on the way down; testing it like a
            // positive one would take it as met where the total starts, before any root.
            if (target < 0.0 ? sum + area < target : sum + area > target)
                return seg.xs + seg.distanceFor(target - sum);
            sum += area;
            result = seg.xe;
            x0 = seg.xe;
            f0 = seg.fe;
        }
        return result;
    }

private:
    /// One straight piece of the density, already clipped to [a, b].
    struct Segment {
        double xs, fs, xe, fe;

        /// Both clipped ends are interpolated from the unclipped end points.
        static Segment clipped(double x0, double f0, double x1, double f1, double a, double b) {
            Segment s{x0, f0, x1, f1};
            if (x0 < a) {
                double const t = (a - x0) / (x1 - x0);
                s.xs = a;
                s.fs = (1.0 - t) * f0 + t * f1;
            }
            if (x1 > b) {
                double const t = (b - x0) / (x1 - x0);
                s.xe = b;
                s.fe = (1.0 - t) * f0 + t * f1;
            }
            return s;
        }

        double area() const { return (fs + fe) / 2.0 * (xe - xs); }

        /// The distance d from xs at which the area under the segment reaches r:
        /// fs d + slope d^2 / 2 = r, taking the smaller non-negative root, kept within the segment.
        double distanceFor(double r) const {
            double const d = root(r);
            // The caller has seen the area pass r within the segment, so a root lies in it; only
            // rounding, or a density through zero on a nearly flat piece (r / fs with fs at or
            // near 0), puts d outside or makes it NaN.
            if (d > xe - xs)
                return xe - xs;
            return d >= 0.0 ? d : 0.0;
        }

        double root(double r) const {
            double const slope = (fe - fs) / (xe - xs);
            // Flat where the density changes by less than a hundred-millionth of itself along the
            // piece. Measured against the density, whose size is that of what it measures (the
            // rings of a phi-ball), not against a fixed slope: a small plant's density rises as
            // gently as it is small, and taken as flat, it put the copies elsewhere.
            if (std::fabs(fe - fs) <= 1e-8 * std::fmax(std::fabs(fs), std::fabs(fe)))
                return r / fs;
            double const p = 2.0 * fs / slope;
            double const q = -2.0 * r / slope;
            // A double root can round to a discriminant a hair below zero.
            double const e = std::sqrt(std::fmax(p * p / 4.0 - q, 0.0));
            double const r1 = -p / 2.0 + e;
            double const r2 = -p / 2.0 - e;
            if (r1 >= 0.0 && r2 >= 0.0)
                return r1 < r2 ? r1 : r2;
            if (r1 >= 0.0)
                return r1;
            return r2;
        }
    };
};

} // namespace mt
