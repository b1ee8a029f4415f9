/*
 * Tests how the host stores values of a custom type defined by a plugin. A CustomDataTypeClass
 * registered with the session allocates, copies, compares and frees the values, and GeData and
 * BaseContainer call through it. Counter counts its live instances, so each test can see when the
 * host makes a copy or frees a value. A session must exist and the class must be registered before
 * values of the type are built. The HyperFile tests cover the typed value stream, and the
 * Description test covers parameter records.
 */
#include <gtest/gtest.h>

#include <vector>

#include "CustomData.h"
#include "Session.h"

namespace {

// The custom type id. CounterClass answers it from GetId, and both registration and lookup find
// the class under it.
constexpr Int32 kTypeId = 4242;

/// A custom value of one integer; counts live values so that tests see the host free them.
struct Counter : CustomDataType {
    explicit Counter(int v = 0) : value(v) { ++live; }
    ~Counter() { --live; }
    int value;
    static inline int live = 0;
};

class CounterClass : public CustomDataTypeClass {
public:
    Int32 GetId() override { return kTypeId; }
    CustomDataType* AllocData() override { return new Counter; }
    // Takes the pointer by reference and sets it to null after deleting, so the caller's handle no
    // longer points at the freed value.
    void FreeData(CustomDataType*& d) override {
        delete static_cast<Counter*>(d);
        d = nullptr;
    }
    // Writes only the value into a destination that is already allocated, so the live count moves
    // in AllocData and FreeData but not here.
    Bool CopyData(CustomDataType const* s, CustomDataType* d) override {
        static_cast<Counter*>(d)->value = static_cast<Counter const*>(s)->value;
        return true;
    }
    // Answers 0 for equal values and 1 otherwise, which is all that GeData's == needs in these
    // tests.
    Int32 Compare(CustomDataType const* a, CustomDataType const* b) override {
        return static_cast<Counter const*>(a)->value == static_cast<Counter const*>(b)->value ? 0 : 1;
    }
    Bool WriteData(CustomDataType const*, HyperFile*) override { return true; }
    Bool ReadData(CustomDataType*, HyperFile*, Int32) override { return true; }
    char const* GetResourceSym() override { return "COUNTER"; }
};

// Answers -1 when the value holds no custom data of kTypeId, so a value of another kind or an
// unregistered type reads as -1.
int valueOf(GeData const& d) {
    auto const* c = static_cast<Counter const*>(d.GetCustomDataType(kTypeId));
    return c ? c->value : -1;
}

} // namespace

TEST(CustomData, ValuesAreCopiedComparedAndFreedThroughTheirClass) {
    {
        host::Session session;
        ASSERT_TRUE(RegisterCustomDataTypePlugin("Counter", 0, new CounterClass, 1));
        Counter const seven(7);
        {
            BaseContainer bc;
            bc.SetData(1, GeData(kTypeId, seven));
            GeData copy = bc.GetData(1);
            EXPECT_EQ(copy.GetType(), kTypeId);
            EXPECT_EQ(valueOf(copy), 7);
            // Different pointers show that GetData handed back a copy made through the class, not
            // the stored value itself.
            EXPECT_NE(copy.GetCustomDataType(kTypeId), bc.GetData(1).GetCustomDataType(kTypeId)) << "a deep copy";
            EXPECT_TRUE(copy == bc.GetData(1));
            EXPECT_FALSE(copy == GeData(kTypeId, Counter(8)));
            EXPECT_EQ(bc.GetInt32(1, -5), -5) << "another kind answers the default";
            // Assigning another kind releases the copy's custom value, so once the container scope
            // closes only seven is left alive.
            copy = GeData(2.0);
            EXPECT_EQ(copy.GetCustomDataType(kTypeId), nullptr);
        }
        EXPECT_EQ(Counter::live, 1) << "only the test's own value is left";
        EXPECT_EQ(valueOf(GeData(kTypeId + 1, seven)), -1) << "an unregistered type holds nothing";
    }
    // With the session gone and seven out of scope, no Counter is left alive.
    EXPECT_EQ(Counter::live, 0);
}

TEST(CustomData, CopiesShareAValueUntilOneIsAskedForIt) {
    // Rule 59: copying a container of custom values makes no copy through the class; asking for
    // a shared value gets the asker its own, so a change through it reaches no other holder.
    host::Session session;
    ASSERT_TRUE(RegisterCustomDataTypePlugin("Counter", 0, new CounterClass, 1));
    {
        BaseContainer a;
        a.SetData(1, GeData(kTypeId, Counter(3)));
        // This is the count with the value held by a, the baseline for the sharing checks.
        int const held = Counter::live;
        BaseContainer b = a;
        // Copying containers shares a's value, so no Counter is made.
        BaseContainer c = b;
        EXPECT_EQ(Counter::live, held) << "three containers, one value";
        // Asking b for a writable pointer gives b its own copy, so live rises by one, while a and
        // c still share the original.
        auto* mine = static_cast<Counter*>(b.GetDataPointer(1)->GetCustomDataType(kTypeId));
        ASSERT_NE(mine, nullptr);
        EXPECT_EQ(Counter::live, held + 1) << "b got its own";
        mine->value = 9;
        EXPECT_EQ(valueOf(*a.GetDataPointer(1)), 3);
        EXPECT_EQ(valueOf(*c.GetDataPointer(1)), 3);
        EXPECT_EQ(valueOf(*b.GetDataPointer(1)), 9);
        EXPECT_EQ(b.GetDataPointer(1)->GetCustomDataType(kTypeId), mine) << "b's own is not shared: no new copy";
        // The containers compare unequal: b now holds 9 while a still holds 3.
        EXPECT_FALSE(a == b);
    }
    EXPECT_EQ(Counter::live, 0);
}

TEST(CustomData, RegistrationsAreRecordedAndRefused) {
    host::Session session;
    // Makes the library install for kTypeId + 1 fail.
    session.failRegistration(kTypeId + 1);
    // The class is found under its own GetId, kTypeId, while the 7 is recorded as info. That is
    // why a second class with the same id is refused.
    EXPECT_TRUE(RegisterCustomDataTypePlugin("Counter", 7, new CounterClass, 3));
    EXPECT_FALSE(RegisterCustomDataTypePlugin("Again", 7, new CounterClass, 3)) << "the id is taken";
    BaseCustomGuiLib lib;
    FillBaseCustomGui(lib);
    EXPECT_TRUE(lib.filled);
    // A library may use an id already held by a data type, but the same library id installed twice
    // is refused.
    EXPECT_TRUE(InstallLibrary(kTypeId, &lib, 1000, 520)) << "libraries are counted apart";
    EXPECT_FALSE(InstallLibrary(kTypeId, &lib, 1000, 520)) << "installed twice";
    EXPECT_FALSE(InstallLibrary(kTypeId + 1, &lib, 1000, 520)) << "made to fail";
    EXPECT_FALSE(InstallLibrary(kTypeId + 2, nullptr, 1000, 520)) << "no table";
    // Every call is recorded, refused ones included: two data type registrations and four library
    // installs make six.
    auto const& r = session.registrations();
    ASSERT_EQ(r.size(), 6u);
    EXPECT_EQ(r[0].kind, host::RegistrationKind::DataType);
    EXPECT_EQ(r[0].name, "Counter");
    EXPECT_EQ(r[0].info, 7);
    EXPECT_EQ(r[0].diskLevel, 3);
    EXPECT_FALSE(r[1].accepted);
    EXPECT_EQ(r[2].kind, host::RegistrationKind::Library);
    EXPECT_EQ(r[2].info, 1000);
    EXPECT_EQ(r[2].diskLevel, 520);
    EXPECT_NE(FindCustomDataTypeClass(kTypeId), nullptr);
    // Installing a library under kTypeId + 1 registers no data type class.
    EXPECT_EQ(FindCustomDataTypeClass(kTypeId + 1), nullptr);
}

// The file holds a fixed sequence of typed values. A read of the wrong type answers false, leaves
// the output untouched and does not move the position.
TEST(HyperFile, ReadsOnlyTheTypeThatComesNext) {
    HyperFile f({HyperFile::Value(Int32(3)), HyperFile::Value(2.5), HyperFile::Value(String("a"))});
    Float x = -1.0;
    Int32 i = -1;
    String s;
    EXPECT_FALSE(f.ReadFloat(&x)) << "an Int32 is next";
    EXPECT_EQ(x, -1.0);
    EXPECT_EQ(f.position(), 0u) << "a failed read does not advance";
    EXPECT_TRUE(f.ReadInt32(&i));
    EXPECT_EQ(i, 3);
    EXPECT_FALSE(f.ReadString(&s));
    EXPECT_TRUE(f.ReadFloat(&x));
    EXPECT_EQ(x, 2.5);
    EXPECT_TRUE(f.ReadString(&s));
    EXPECT_EQ(host::utf8(s), "a");
    EXPECT_FALSE(f.ReadInt32(&i)) << "at the end";
}

// After two successful writes, every later write fails and stores nothing.
TEST(HyperFile, WritesFailAfterTheGivenCount) {
    HyperFile f;
    f.failWritesAfter(2);
    EXPECT_TRUE(f.WriteInt32(1));
    EXPECT_TRUE(f.WriteFloat(2.0));
    EXPECT_FALSE(f.WriteString(String("x")));
    EXPECT_FALSE(f.WriteInt32(4));
    EXPECT_EQ(f.values().size(), 2u);
}

TEST(Description, RecordsParametersInOrder) {
    Description d;
    // The default for DA_REAL is an empty container whose own id is DA_REAL; the test then adds a
    // step setting to it.
    BaseContainer bc = GetCustomDataTypeDefault(DA_REAL);
    EXPECT_EQ(bc.GetId(), DA_REAL);
    EXPECT_EQ(bc.GetCount(), 0);
    bc.SetFloat(DESC_STEP, 0.05);
    // Each SetParameter appends a record of the id and its settings in call order, which the index
    // checks below rely on.
    EXPECT_TRUE(d.SetParameter(DescID(DescLevel(1001, DA_REAL, 9)), bc, DescID(DescLevel(ID_CUSTOMDATA_TAG_ROOT))));
    EXPECT_TRUE(d.SetParameter(DescID(7), BaseContainer(), DescID()));
    ASSERT_EQ(d.parameters().size(), 2u);
    EXPECT_EQ(d.parameters()[0].id[0], DescLevel(1001, DA_REAL, 9));
    EXPECT_EQ(d.parameters()[0].settings.GetFloat(DESC_STEP), 0.05);
    EXPECT_EQ(d.parameters()[1].id[0].id, 7);
    EXPECT_EQ(d.parameters()[1].id[1], DescLevel()) << "past the depth";
}
