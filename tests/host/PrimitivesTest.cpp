// The host's parametric primitives, instances and free-form deformations, and a document's time
// range (host/README.md rules 150 to 153).

#include <gtest/gtest.h>

#include <vector>

#include "BaseDocument.h"
#include "Modeling.h"
#include "PointObject.h"
#include "Primitives.h"
#include "Session.h"

namespace {

TEST(HostPrimitives, AreMadeAsContainersWithoutGeometry) {
    host::Session session;
    struct Row {
        Int32 type;
        Int32 info;
        char const* why;
    };
    std::vector<Row> const rows = {
        {Ocube, 0, "cube"},           {Ocone, 0, "cone"},         {Odisc, 0, "disc"},
        {Ocylinder, 0, "cylinder"},   {Osinglepoly, 0, "plane"},  {Oinstance, 0, "instance"},
        {Offd, OBJECT_MODIFIER, "a deformation is a modifier"},
    };
    BaseDocument* doc = session.newDocument();
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        BaseObject* op = BaseObject::Alloc(row.type);
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->GetType(), row.type);
        EXPECT_EQ(op->GetInfo(), row.info);
        op->GetDataInstance()->SetFloat(1110, 2.5);
        doc->InsertObject(op, nullptr, nullptr);
        ModelingCommandData data;
        data.doc = doc;
        data.op = op;
        ASSERT_TRUE(SendModelingCommand(MCOMMAND_CURRENTSTATETOOBJECT, data)) << "rule 150: a copy";
        ASSERT_EQ(data.result.size(), 1u);
        EXPECT_EQ(data.result[0]->GetType(), row.type);
        EXPECT_EQ(data.result[0]->GetDataInstance()->GetFloat(1110), 2.5);
        EXPECT_EQ(data.result[0]->GetCache(), nullptr);
        BaseObject::Free(data.result[0]);
    }
    session.failNextAllocation();
    EXPECT_EQ(BaseObject::Alloc(Offd), nullptr) << "an allocation like any other";
}

TEST(HostPrimitives, ADeformationKeepsItsPointsAndCopiesThem) {
    host::Session session;
    auto* ffd = static_cast<FfdObject*>(BaseObject::Alloc(Offd));
    ASSERT_NE(ffd, nullptr);
    EXPECT_EQ(ffd->GetPointCount(), 0);
    ASSERT_TRUE(ffd->ResizeObject(2));
    ffd->GetPointW()[1] = Vector64(1, 2, 3);
    ASSERT_TRUE(ffd->ResizeObject(3));
    EXPECT_EQ(ffd->GetPointR()[1], Vector64(1, 2, 3)) << "what fits is kept";
    EXPECT_EQ(ffd->GetPointR()[2], Vector64(0, 0, 0)) << "what is new is zero";
    EXPECT_FALSE(ffd->ResizeObject(-1));
    session.failNextAllocation();
    EXPECT_FALSE(ffd->ResizeObject(8));
    EXPECT_EQ(ffd->GetPointCount(), 3) << "a refused resize changes nothing";

    auto* copy = static_cast<FfdObject*>(ffd->GetClone());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetPointCount(), 3);
    EXPECT_EQ(copy->GetPointR()[1], Vector64(1, 2, 3));
    BaseObject* a = ffd;
    BaseObject* b = copy;
    BaseObject::Free(a);
    BaseObject::Free(b);
}

TEST(HostPrimitives, ADocumentsTimeRangeStartsEmpty) {
    host::Session session;
    BaseDocument* doc = session.newDocument();
    EXPECT_EQ(doc->GetMinTime().Get(), 0.0);
    EXPECT_EQ(doc->GetMaxTime().Get(), 0.0);
    doc->SetMaxTime(BaseTime(90.0, 30.0));
    EXPECT_EQ(doc->GetMaxTime().GetFrame(30.0), 90);
}

} // namespace
