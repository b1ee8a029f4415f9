// Every float and int parameter of every component object and tag, set one at a time to the ends
// of the doubles (the smallest subnormal and its negative, the smallest normal, 1e-300, the
// neighbours of 1, the largest double and its negative) and of the ints, in a plant that uses
// every object: each evaluation makes only finite points (polygon objects, the line forms of the
// splines, hair guides), and no polygon indexes a point it does not hold.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "../../fuzz/HostChecks.h"
#include "PluginHost.h"
#include "PluginIds.h"
#include "SplineForm.h"
#include "SwardoTag/SwardoTag.h"
#include "c4d.h"

namespace {

using plugintest::PluginHost;

double const kFloats[] = {
    std::numeric_limits<double>::denorm_min(),
    -std::numeric_limits<double>::denorm_min(),
    std::numeric_limits<double>::min(),
    1e-300,
    std::nextafter(1.0, 0.0),
    std::nextafter(1.0, 2.0),
    std::numeric_limits<double>::max(),
    -std::numeric_limits<double>::max(),
};

/// Copies placed along the links of one evaluation, at most.
constexpr Int32 kPlacements = 2000;

Int32 const kInts[] = {std::numeric_limits<Int32>::min(), -1, 0, 1, 2, std::numeric_limits<Int32>::max()};

/// The plants' two settings: every object as it is created, and with its switches turned to the
/// other roads (counts floored, detail reduced, the tropism towards a target relative to growth,
/// the other hydra and variation modes, caps and pairs on the branch), evaluated at level of
/// detail 0.
enum class Setting { Defaults, Switched };

/// A plant of every component object and tag in a document of its own, the generators under a
/// null whose data tag hands them its state values:
/// - a branch with an 8-point circle, a curvature spline path carrying a tropism and a deviation,
///   and a quad at its nodes and one at its tip;
/// - a hydra of variations of two quads;
/// - a phyllotaxis of quads along an arc;
/// - a hair object grown by a grass tag on a quad.
struct Plant {
    BaseDocument* doc = nullptr;
    /// The objects and tags whose parameters are swept, in the order they were made.
    std::vector<BaseList2D*> nodes;
    HairObject* hair = nullptr;
    BaseTag* grass = nullptr;
};

BaseObject* insert(BaseDocument* doc, BaseObject* op, BaseObject* parent) {
    if (!op)
        return nullptr;
    if (parent)
        op->InsertUnderLast(parent);
    else
        doc->InsertObject(op, nullptr, nullptr);
    return op;
}

BaseObject* quad(BaseDocument* doc, BaseObject* parent) {
    PolygonObject* q = PolygonObject::Alloc(4, 1);
    if (!q)
        return nullptr;
    Vector64* p = q->GetPointW();
    p[1] = Vector64(10, 0, 0);
    p[2] = Vector64(10, 10, 0);
    p[3] = Vector64(0, 10, 0);
    q->GetPolygonW()[0] = CPolygon(0, 1, 2, 3);
    return insert(doc, q, parent);
}

Plant grow(Setting setting) {
    Plant plant;
    plant.doc = BaseDocument::Alloc();
    BaseDocument* doc = plant.doc;
    bool const switched = setting == Setting::Switched;
    auto component = [&](Int32 type, BaseObject* parent) {
        BaseObject* op = insert(doc, BaseObject::Alloc(type), parent);
        if (op)
            plant.nodes.push_back(op);
        return op;
    };

    // The state values every component below reads.
    BaseObject* root = insert(doc, BaseObject::Alloc(Onull), nullptr);
    BaseTag* state = BaseTag::Alloc(PluginId::DataTag);
    // The tag's description holds all five state values; its creation writes two.
    state->GetDataInstance()->SetFloat(6003, 1.0);
    state->GetDataInstance()->SetFloat(6004, 1.0);
    state->GetDataInstance()->SetInt32(6002, 1);
    root->InsertTag(state);
    plant.nodes.push_back(state);

    BaseObject* branch = component(PluginId::BranchObject, root);
    BaseObject* circle = insert(doc, BaseObject::Alloc(Ocircle), branch);
    circle->GetDataInstance()->SetInt32(SPLINEOBJECT_INTERPOLATION, SPLINEOBJECT_INTERPOLATION_UNIFORM);
    circle->GetDataInstance()->SetInt32(SPLINEOBJECT_SUB, 1);
    BaseObject* path = component(PluginId::CurvatureSpline, branch);
    BaseObject* tropism = component(PluginId::TropismObject, path);
    component(PluginId::DeviationObject, path);
    quad(doc, branch);
    quad(doc, branch);

    BaseObject* hydra = component(PluginId::HydraObject, root);
    BaseObject* variation = component(PluginId::VariationObject, hydra);
    quad(doc, variation);
    quad(doc, variation);

    BaseObject* phyllotaxis = component(PluginId::PhyllotaxisObject, root);
    insert(doc, BaseObject::Alloc(Oarc), phyllotaxis);
    quad(doc, phyllotaxis);

    plant.hair = HairObject::Alloc();
    insert(doc, plant.hair, nullptr);
    BaseObject* surface = quad(doc, nullptr);
    plant.grass = BaseTag::Alloc(PluginId::GrassTag);
    plant.hair->InsertTag(plant.grass);
    plant.grass->GetDataInstance()->SetLink(SwardoId::Surface, surface);
    plant.nodes.push_back(plant.grass);

    if (switched) {
        BaseContainer* b = branch->GetDataInstance();
        b->SetBool(1130, true);
        b->SetBool(1131, true);
        b->SetBool(1311, true);
        b->SetBool(1323, false);
        b->SetInt32(1121, 0);
        path->GetDataInstance()->SetBool(1105, false);
        path->GetDataInstance()->SetBool(1210, true);
        tropism->GetDataInstance()->SetInt32(1101, 1);
        tropism->GetDataInstance()->SetBool(7003, true);
        tropism->GetDataInstance()->SetLink(7002, hydra);
        hydra->GetDataInstance()->SetInt32(1605, 1);
        hydra->GetDataInstance()->SetBool(1105, false);
        hydra->GetDataInstance()->SetBool(1323, true);
        variation->GetDataInstance()->SetInt32(1000, 1);
        BaseContainer* p = phyllotaxis->GetDataInstance();
        p->SetInt32(1401, 1);
        p->SetBool(1507, false);
        p->SetBool(1105, false);
        p->SetBool(1323, true);
    }
    return plant;
}

/// One parameter of one node of the plant: which node, its id, whether it holds a float.
struct Parameter {
    std::size_t node;
    Int32 id;
    bool isFloat;
    Int32 type;
};

/// Every float and int value the plant's swept nodes hold after their creation.
std::vector<Parameter> parametersOf(Plant const& plant) {
    std::vector<Parameter> out;
    for (std::size_t n = 0; n < plant.nodes.size(); ++n) {
        BaseContainer const* bc = plant.nodes[n]->GetDataInstance();
        for (Int32 i = 0; i < bc->GetCount(); ++i) {
            Int32 const id = bc->GetIndexId(i);
            GeData const* value = bc->GetDataPointer(id);
            if (!value || value->GetCustomDataType(PluginId::CurveDataType))
                continue;
            if (value->GetType() == DA_REAL || value->GetType() == DA_LONG)
                out.push_back({n, id, value->GetType() == DA_REAL, plant.nodes[n]->GetType()});
        }
    }
    return out;
}

/// What one evaluation of a plant made.
struct Made {
    fuzzing::Faults faults;
    /// Of the points looked at, those of hair guides.
    int guidePoints = 0;
};

char const* objectName(Int32 type) {
    switch (type) {
    case PluginId::BranchObject:
        return "branch";
    case PluginId::CurvatureSpline:
        return "curvature spline";
    case PluginId::TropismObject:
        return "tropism";
    case PluginId::DeviationObject:
        return "deviation";
    case PluginId::HydraObject:
        return "hydra";
    case PluginId::VariationObject:
        return "variation";
    case PluginId::PhyllotaxisObject:
        return "phyllotaxis";
    case PluginId::DataTag:
        return "data tag";
    case PluginId::GrassTag:
        return "grass tag";
    default:
        return "?";
    }
}

std::string describe(Parameter const& p, std::string const& value, fuzzing::Faults const& f) {
    char line[256];
    std::snprintf(line, sizeof line, "%s %d = %s: %d of %d points not finite, %d corners outside", objectName(p.type),
                  static_cast<int>(p.id), value.c_str(), f.nonFinitePoints, f.points, f.outsideCorners);
    return line;
}

class ParameterExtremes : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(host.start()); }

    /// Grows a plant, lets `set` change it, evaluates the document and generates the hair.
    template <typename Set> Made evaluate(Setting setting, Set const& set) {
        Plant plant = grow(setting);
        set(plant);
        host.setActiveDocument(plant.doc);
        // Every frame is made and looked at; the copies placed along them stop after a few
        // thousand (a variation in random mode draws its index + 1 numbers for each of 100,000
        // copies).
        host.breakAfterTests(kPlacements);
        host.evaluate(plant.doc, setting == Setting::Switched ? 0.0 : 1.0);
        Made made;
        fuzzing::countFaults(plant.doc->GetFirstObject(), made.faults);
        host.generateHair(plant.doc, plant.grass, plant.hair);
        if (HairGuides const* guides = plant.hair->GetGuides(); guides && guides->GetPoints()) {
            int const before = made.faults.points;
            fuzzing::countPoints(guides->GetPoints(), guides->GetCount() * (guides->GetSegmentCount() + 1),
                                 made.faults);
            made.guidePoints = made.faults.points - before;
        }
        host.setActiveDocument(nullptr);
        BaseDocument::Free(plant.doc);
        host.clearOutput();
        return made;
    }

    /// Sets every float and int parameter of the plant, one at a time, to each extreme value; the
    /// evaluations with a fault, described.
    void sweep(Setting setting) {
        Made const plain = evaluate(setting, [](Plant&) {});
        ASSERT_FALSE(plain.faults.any()) << "the plant itself";
        EXPECT_GT(plain.faults.points - plain.guidePoints, 300) << "the plant makes geometry";
        EXPECT_GT(plain.guidePoints, 0) << "and grass";

        Plant probe = grow(setting);
        std::vector<Parameter> const parameters = parametersOf(probe);
        BaseDocument::Free(probe.doc);
        // Every object and tag has some, switches included (they are ints to the host).
        EXPECT_GE(parameters.size(), 50u);

        std::vector<std::string> faults;
        std::size_t evaluations = 0;
        for (Parameter const& p : parameters) {
            auto one = [&](auto value, std::string const& text) {
                Made const made = evaluate(setting, [&](Plant& plant) {
                    BaseContainer* bc = plant.nodes[p.node]->GetDataInstance();
                    if constexpr (std::is_same_v<decltype(value), double>)
                        bc->SetFloat(p.id, value);
                    else
                        bc->SetInt32(p.id, value);
                });
                ++evaluations;
                if (made.faults.any())
                    faults.push_back(describe(p, text, made.faults));
            };
            if (p.isFloat) {
                for (double v : kFloats) {
                    char text[40];
                    std::snprintf(text, sizeof text, "%.17g", v);
                    one(v, text);
                }
            } else {
                for (Int32 v : kInts)
                    one(v, std::to_string(v));
            }
        }
        std::string all;
        for (std::string const& f : faults)
            all += f + "\n";
        EXPECT_TRUE(faults.empty()) << faults.size() << " of " << evaluations << " evaluations:\n" << all;
    }

    PluginHost host;
};

} // namespace

TEST_F(ParameterExtremes, EveryParameterOfTheObjectsAsCreatedMakesOnlyFinitePoints) {
    sweep(Setting::Defaults);
}

TEST_F(ParameterExtremes, EveryParameterWithTheSwitchesTurnedMakesOnlyFinitePoints) {
    sweep(Setting::Switched);
}
