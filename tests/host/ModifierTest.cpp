/*
 * Checks how document evaluation applies modifier plugins. Shift is registered as an object
 * modifier, and shift() hangs instances under a spline, a polygon object, a primitive or a null.
 * On evaluation the session first asks each modifier child's CheckDirty, then calls ModifyObject
 * in child order on a deformed form. That form is the spline's line or a copy of the polygon
 * object, and host::deformedForm returns it; a line's serial shows whether it was rebuilt.
 * Shift::calls logs the order of calls, and opMg and modMg keep the matrices from the last
 * ModifyObject.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "c4d.h"
#include "Session.h"
#include "SplineForm.h"

namespace {

// Plugin id that SetUp registers and shift() allocates.
constexpr Int32 kShiftId = 990101;

/// A modifier that moves every point of a line or polygon object by its container's vector 1
/// (written as three floats 1, 2, 3), notes each call, and marks itself dirty in `CheckDirty`
/// while its container's int 9 is set.
class Shift : public ObjectData {
public:
    // Static, so it outlives every Shift instance; SetUp clears it before each test.
    static inline std::vector<std::string> calls;
    static inline Matrix64 opMg, modMg;
    static NodeData* Alloc() { return new Shift; }
    void CheckDirty(BaseObject* op, BaseDocument*) override {
        calls.push_back("check " + host::utf8(op->GetName()));
        // Setting int 9 in the modifier's container forces a rebuild on every evaluation.
        if (op->GetDataInstance()->GetInt32(9))
            op->SetDirty(DIRTYFLAGS_DATA);
    }
    Bool ModifyObject(BaseObject* mod, BaseDocument* doc, BaseObject* op, Matrix64 const& op_mg,
                      Matrix64 const& mod_mg, Float lod, Int32, BaseThread*) override {
        // Logs the modifier's name, the type of the object handed in, whether a document came with
        // it, and lod times ten truncated: lod 0.5 logs "lod 5" and 1.0 logs "lod 10".
        calls.push_back("modify " + host::utf8(mod->GetName()) + " " + std::to_string(op->GetType()) +
                        (doc ? " doc" : "") + " lod " + std::to_string(static_cast<int>(lod * 10)));
        opMg = op_mg;
        modMg = mod_mg;
        BaseContainer const* bc = mod->GetDataInstance();
        Vector64 const d(bc->GetFloat(1), bc->GetFloat(2), bc->GetFloat(3));
        // Only line and polygon objects have their points moved; any other type passes through
        // unchanged.
        if (op->GetType() == Oline) {
            auto* l = static_cast<LineObject*>(op);
            for (Int32 i = 0; i < l->GetPointCount(); ++i)
                l->GetPointW()[i] += d;
        } else if (op->GetType() == Opolygon) {
            auto* p = static_cast<PolygonObject*>(op);
            for (Int32 i = 0; i < p->GetPointCount(); ++i)
                p->GetPointW()[i] += d;
        }
        return true;
    }
};

class Modifiers : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(RegisterObjectPlugin(kShiftId, String("Shift"), OBJECT_MODIFIER, Shift::Alloc, String("Oshift"),
                                         String(""), String(""), 0));
        // The log is static, so entries from earlier tests must be cleared.
        Shift::calls.clear();
        doc = session.newDocument();
    }
    BaseObject* shift(BaseObject* under, char const* name, Vector64 const& d) {
        BaseObject* m = BaseObject::Alloc(kShiftId);
        m->SetName(String(name));
        m->GetDataInstance()->SetFloat(1, d.x);
        m->GetDataInstance()->SetFloat(2, d.y);
        m->GetDataInstance()->SetFloat(3, d.z);
        // Inserted as the last child, so modifiers act in the order this helper is called.
        m->InsertUnderLast(under);
        return m;
    }
    SplineObject* twoPointSpline() {
        SplineObject* s = SplineObject::Alloc(2, SPLINETYPE_LINEAR);
        // Point 0 keeps its initial position, which reads as the origin: a shift of (3, 0, 0)
        // moves it to exactly (3, 0, 0).
        s->GetPointW()[1] = Vector64(0, 10, 0);
        doc->InsertObject(s, nullptr, nullptr);
        return s;
    }
    // Casts the deformed form to a line, which is only meaningful for splines and spline
    // primitives.
    static LineObject* lineOf(BaseObject* op) { return static_cast<LineObject*>(host::deformedForm(op)); }

    host::Session session;
    BaseDocument* doc = nullptr;
};

TEST_F(Modifiers, EvaluationDeformsASplinesLineInChildOrderAfterAskingWhatChanged) {
    BaseObject* holder = BaseObject::Alloc(Onull);
    Matrix64 at;
    at.off = Vector64(100, 0, 0);
    holder->SetMl(at);
    doc->InsertObject(holder, nullptr, nullptr);
    SplineObject* s = twoPointSpline();
    s->SetName(String("path"));
    // The spline sits under a null at (100, 0, 0), so its global matrix carries that offset.
    s->InsertUnder(holder);
    BaseObject* a = shift(s, "a", Vector64(1, 0, 0));
    shift(s, "b", Vector64(0, 0, 2));
    BaseObject* other = BaseObject::Alloc(Onull);
    // This child is not a modifier, and the log below shows it is never asked.
    other->InsertUnderLast(s);
    session.evaluate(doc, 0.5);
    // Every check comes before any modify, each in child order, and lod 0.5 logs as 5. 5137 is the
    // type of the object handed in, and that object is a line, since only an Oline or Opolygon
    // operand has its points moved.
    EXPECT_EQ(Shift::calls, (std::vector<std::string>{"check a", "check b", "modify a 5137 doc lod 5",
                                                      "modify b 5137 doc lod 5"}));
    LineObject* line = lineOf(s);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetPointR()[1], Vector64(1, 10, 2)) << "both moves, in the spline's own space";
    EXPECT_EQ(s->GetPointR()[1], Vector64(0, 10, 0)) << "the spline itself stays";
    EXPECT_EQ(Shift::opMg.off, Vector64(100, 0, 0)) << "the spline's global matrix";
    EXPECT_EQ(Shift::modMg.off, Vector64(100, 0, 0)) << "the modifier's global matrix";
    // The serial tells one line object from the next, showing whether evaluation rebuilt the line.
    UInt32 const made = line->serial();

    // Nothing changed: the modifiers are asked, the line is kept.
    Shift::calls.clear();
    session.evaluate(doc);
    EXPECT_EQ(Shift::calls, (std::vector<std::string>{"check a", "check b"}));
    EXPECT_EQ(lineOf(s)->serial(), made);

    // A modifier's change, whether marked from outside or in its own check, makes the line anew.
    a->SetDirty(DIRTYFLAGS_DATA);
    session.evaluate(doc);
    EXPECT_NE(lineOf(s)->serial(), made);
    UInt32 const remade = lineOf(s)->serial();
    // Now a's own CheckDirty marks it dirty, so the line is rebuilt with no outside mark.
    a->GetDataInstance()->SetInt32(9, 1);
    session.evaluate(doc);
    EXPECT_NE(lineOf(s)->serial(), remade);
    // Cleared so that later evaluations are not forced.
    a->GetDataInstance()->SetInt32(9, 0);

    // A removed modifier no longer acts.
    BaseObject::Free(a);
    session.evaluate(doc);
    // Only b's (0, 0, 2) remains on the spline's (0, 10, 0).
    EXPECT_EQ(lineOf(s)->GetPointR()[1], Vector64(0, 10, 2));
}

TEST_F(Modifiers, AGeneratorAsksForTheDeformedLine) {
    SplineObject* s = twoPointSpline();
    BaseObject* m = shift(s, "m", Vector64(3, 0, 0));
    BaseObject* asker = BaseObject::Alloc(Onull);
    doc->InsertObject(asker, nullptr, nullptr);
    HierarchyHelp hh(doc, 1.0, nullptr);
    Matrix64 mres;
    Bool dirty = false;
    // dirty reports whether the line was made anew since the previous request.
    LineObject* line = asker->GetVirtualLineObject(s, &hh, s->GetMl(), false, false, &mres, &dirty);
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(dirty);
    EXPECT_EQ(line->GetPointR()[0], Vector64(3, 0, 0));
    dirty = false;
    asker->GetVirtualLineObject(s, &hh, s->GetMl(), false, false, &mres, &dirty);
    EXPECT_FALSE(dirty);
    // A change to the modifier's matrix counts just as a data change does.
    m->SetDirty(DIRTYFLAGS_MATRIX);
    asker->GetVirtualLineObject(s, &hh, s->GetMl(), false, false, &mres, &dirty);
    EXPECT_TRUE(dirty) << "a modifier that moved makes the line anew";
}

TEST_F(Modifiers, APolygonObjectIsDeformedAsACopyAndOtherObjectsAreNotAsked) {
    PolygonObject* quad = PolygonObject::Alloc(4, 1);
    quad->GetPointW()[2] = Vector64(1, 1, 0);
    doc->InsertObject(quad, nullptr, nullptr);
    shift(quad, "q", Vector64(0, 5, 0));
    BaseObject* null = BaseObject::Alloc(Onull);
    doc->InsertObject(null, nullptr, nullptr);
    shift(null, "n", Vector64(0, 5, 0));
    session.evaluate(doc);
    // Modifier n under the null is never even asked to check, and only the polygon object gets a
    // deformed form.
    EXPECT_EQ(Shift::calls, (std::vector<std::string>{"check q", "modify q 5100 doc lod 10"}));
    auto* copy = static_cast<PolygonObject*>(host::deformedForm(quad));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, quad);
    // (1, 1, 0) shifted by (0, 5, 0) gives (1, 6, 0) on the copy.
    EXPECT_EQ(copy->GetPointR()[2], Vector64(1, 6, 0));
    EXPECT_EQ(quad->GetPointR()[2], Vector64(1, 1, 0)) << "the object itself stays";
    EXPECT_EQ(copy->GetDown(), nullptr) << "the copy has no children";
    EXPECT_EQ(host::deformedForm(null), nullptr);
}

TEST_F(Modifiers, ASplinePrimitivesLineIsDeformedToo) {
    BaseObject* circle = BaseObject::Alloc(Ocircle);
    // With no interpolation the line holds only the primitive's own points, four for this circle.
    circle->GetDataInstance()->SetInt32(SPLINEOBJECT_INTERPOLATION, SPLINEOBJECT_INTERPOLATION_NONE);
    circle->GetDataInstance()->SetFloat(PRIM_CIRCLE_RADIUS, 2.0);
    doc->InsertObject(circle, nullptr, nullptr);
    shift(circle, "c", Vector64(0, 0, 1));
    session.evaluate(doc);
    LineObject* line = lineOf(circle);
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->GetPointCount(), 4);
    // Radius 2 puts the first point at (2, 0, 0), which the shift moves by (0, 0, 1).
    EXPECT_EQ(line->GetPointR()[0], Vector64(2, 0, 1));
}

} // namespace
