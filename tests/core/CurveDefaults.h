#pragma once
// Checks of a default curve written by a component's init: its range and its end values.

#include <gtest/gtest.h>

#include "vd/CurveParam.h"
#include "vd/ParameterSet.h"

struct CurveDefault {
    long id;
    double min, max, at0, at1;
};

inline void expectCurveDefault(vd::ParameterSet const& p, CurveDefault const& c) {
    vd::CurveParam const* curve = p.getCurve(c.id);
    ASSERT_NE(curve, nullptr) << c.id;
    EXPECT_DOUBLE_EQ(curve->getMin(), c.min) << c.id;
    EXPECT_DOUBLE_EQ(curve->getMax(), c.max) << c.id;
    EXPECT_NEAR(curve->evaluate(0.0), c.at0, 1e-12) << c.id;
    EXPECT_NEAR(curve->evaluate(1.0), c.at1, 1e-12) << c.id;
}
