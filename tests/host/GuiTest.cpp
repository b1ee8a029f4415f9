/*
 * Exercises how the host runs a custom GUI from a registered plugin. A Factory allocates a Gui
 * dialog whose layout holds the Area user area, a number field and a text field, and a
 * host::GuiHost built from kGuiId creates, lays out and drives that dialog. Tests script input,
 * resizes, layout-mode changes and popup answers through the GuiHost. They then compare what the
 * host recorded (gadgets, draw calls, parent messages, popups) with what the Gui and Area kept
 * themselves. The HostGui fixture registers the plugin in SetUp before any GuiHost is built, and
 * keeps a host::Session alive for the whole test.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "CustomData.h"
#include "GuiHost.h"
#include "Session.h"

namespace {

// The Factory answers this id in GetId, and every GuiHost here is built with it.
constexpr Int32 kGuiId = 5151;

/// Draws one line and one text; on a press it polls the mouse until the button is released and
/// keeps the local positions it saw.
class Area : public GeUserArea {
public:
    // Each call issues one line in a host pen colour and one text with its own colour and
    // background, so every recorded frame holds exactly two draw calls.
    void DrawMsg(Int32, Int32, Int32, Int32, BaseContainer const&) override {
        DrawSetPen(5);
        DrawLine(1, 2, 3, 4);
        DrawSetTextCol(Vector64(1, 0, 0), 7);
        DrawText(String("ab"), 5, 6);
    }
    Bool InputEvent(BaseContainer const& msg) override {
        // The press position arrives in screen coordinates and is made local before it is kept, so
        // seen starts with the press point itself.
        Int32 x = msg.GetInt32(BFM_INPUT_X), y = msg.GetInt32(BFM_INPUT_Y);
        Global2Local(&x, &y);
        seen.emplace_back(x, y);
        BaseContainer st;
        // Polls until the host has no more state to give or the button reads as up; each position
        // it hands out is made local and kept in order.
        while (GetInputState(BFM_INPUT_MOUSE, BFM_INPUT_MOUSELEFT, st) && st.GetInt32(BFM_INPUT_VALUE)) {
            x = st.GetInt32(BFM_INPUT_X);
            y = st.GetInt32(BFM_INPUT_Y);
            Global2Local(&x, &y);
            seen.emplace_back(x, y);
        }
        // st keeps the last state read, and this position skips Global2Local, so released stays in
        // screen coordinates: the mouse test's last local point (-5, 40) comes back here as (95,
        // 240).
        released = {st.GetInt32(BFM_INPUT_X), st.GetInt32(BFM_INPUT_Y)};
        BaseContainer key;
        // The key is read once, after the button loop, so keyHeld is the key state at release.
        keyHeld = GetInputState(BFM_INPUT_KEYBOARD, 0xF010, key) && key.GetInt32(BFM_INPUT_VALUE) != 0;
        // The host turns this message into a Command on the dialog that carries the area's gadget
        // id.
        SendParentMessage(BaseContainer(BFM_ACTION));
        return true;
    }
    std::vector<std::pair<Int32, Int32>> seen;
    std::pair<Int32, Int32> released;
    bool keyHeld = false;
};

class Gui : public iCustomGui {
public:
    using iCustomGui::iCustomGui;
    // The user area 2, and the number field 3 only in maximized mode, sit inside group 1. The text
    // field 4 lies outside that group, which is why flushing group 1 leaves field 4 in place.
    Bool CreateLayout() override {
        GroupBegin(1, 0, 1, 0, String(), 0);
        AddUserArea(2, 0, 40, 30);
        if (GetLayoutMode() == LAYOUTMODE_MAXIMIZED)
            AddEditNumberArrows(3, 0, 10, 10);
        GroupEnd();
        AddEditText(4, 0, 10, 10);
        // Binds the Area member to gadget 2, so the area takes that gadget's 40 by 30 minimum
        // size.
        AttachUserArea(area, 2, 0);
        return true;
    }
    // Keeps each command as a pair of gadget id and message id, so tests can check the latest one.
    Bool Command(Int32 id, BaseContainer const& msg) override {
        commands.emplace_back(id, msg.GetId());
        return true;
    }
    Bool SetData(TriState<GeData> const& v) override {
        value = v.GetValue();
        return true;
    }
    TriState<GeData> GetData() override { return TriState<GeData>(value); }
    // Empties group 1 and runs the whole layout again, so the number field returns only in
    // maximized mode and the area is attached anew.
    void LayoutModeChanged() override {
        LayoutFlushGroup(1);
        CreateLayout();
    }
    Area area;
    GeData value;
    std::vector<std::pair<Int32, Int32>> commands;
};

class Factory : public CustomGuiData {
public:
    Int32 GetId() override { return kGuiId; }
    GeDialog* Alloc(BaseContainer const& settings) override { return new Gui(settings, GetPlugin()); }
    void Free(GeDialog* d, void* data) override {
        // The host passes the dialog pointer back as data; a mismatch fails the test without
        // stopping the program.
        EXPECT_EQ(static_cast<void*>(d), data) << "host rule 78";
        delete static_cast<Gui*>(d);
    }
    char const* GetResourceSym() override { return "T"; }
    // Offers no data-type table: table is set to null and zero types are reported.
    Int32 GetResourceDataType(Int32*& table) override {
        table = nullptr;
        return 0;
    }
};

class HostGui : public ::testing::Test {
protected:
    // Runs before every test, so each GuiHost finds the plugin under kGuiId.
    void SetUp() override { ASSERT_TRUE(RegisterCustomGuiPlugin(String("T"), 0, new Factory)); }
    // The GuiHost holds the dialog through a base pointer; the cast holds because Factory::Alloc
    // only ever makes Gui objects.
    static Gui& gui(host::GuiHost& g) { return *static_cast<Gui*>(g.gui()); }
    host::Session session;
};

TEST_F(HostGui, LayoutGadgetsAndFlush) {
    host::GuiHost g(kGuiId, BaseContainer(), LAYOUTMODE_MAXIMIZED);
    ASSERT_TRUE(g.made());
    EXPECT_EQ(gui(g).GetId(), 7000);
    ASSERT_NE(g.gadget(3), nullptr);
    EXPECT_EQ(g.gadget(3)->groups, std::vector<Int32>{1});
    // Value 2.5, range -1 to 9, step 0.5, in degree format; the host keeps that format on the
    // gadget's record.
    EXPECT_TRUE(gui(g).SetFloat(3, 2.5, -1, 9, 0.5, FORMAT_DEGREE));
    Float v = 0;
    EXPECT_TRUE(gui(g).GetFloat(3, v));
    EXPECT_EQ(v, 2.5);
    EXPECT_EQ(g.gadget(3)->format, FORMAT_DEGREE);
    EXPECT_FALSE(gui(g).SetFloat(99, 1, 0, 1)) << "rule 76: no such gadget";
    EXPECT_FALSE(gui(g).Enable(99, false));
    // Rule 81: the area has its gadget's minimum size and its enabling.
    GeUserArea* a = g.area(2);
    ASSERT_EQ(a, &gui(g).area);
    EXPECT_EQ(a->GetWidth(), 40);
    EXPECT_EQ(a->GetHeight(), 30);
    EXPECT_TRUE(a->IsEnabled());
    // Disabling gadget 2 reaches the area attached to it.
    g.setEnabled(2, false);
    EXPECT_FALSE(a->IsEnabled());

    // Rule 77: flushing group 1 removes the area and the number field, not the text field.
    std::size_t const before = session.dialogLog().size();
    // The mode switch runs LayoutModeChanged, and its flush is the first dialog call logged after
    // the mark taken just before.
    g.setLayoutMode(LAYOUTMODE_MINIMIZED);
    EXPECT_EQ(session.dialogLog().at(before), "LayoutFlushGroup 1");
    EXPECT_EQ(g.gadget(3), nullptr);
    EXPECT_NE(g.gadget(4), nullptr);
    EXPECT_EQ(g.area(2), &gui(g).area) << "attached again by the new layout";
    EXPECT_TRUE(g.area(2)->IsEnabled()) << "a new gadget is enabled";

    // Rule 79: typing into a field.
    EXPECT_TRUE(g.enterText(4, String("hi")));
    // Entering text sends the field's id with a BFM_ACTION message to Command.
    EXPECT_EQ(gui(g).commands.back(), std::make_pair(Int32(4), Int32(BFM_ACTION)));
    EXPECT_FALSE(g.enterFloat(3, 1.0)) << "gone with the flush";
}

TEST_F(HostGui, DrawingIsRecordedPerRedraw) {
    host::GuiHost g(kGuiId, BaseContainer());
    // Nothing is drawn until the area gets a size; the resize causes the first redraw.
    EXPECT_EQ(g.redraws(2), 0);
    g.resize(2, 50, 20);
    EXPECT_EQ(g.redraws(2), 1);
    auto const& calls = g.drawn(2);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, host::DrawCall::Line);
    // The pen set by DrawSetPen(5) is recorded as host colour 5 on the line; the text keeps its
    // own RGB colour and has host colour 7 as its background.
    EXPECT_EQ(calls[0].colour, host::Colour::host(5));
    EXPECT_EQ(calls[1].text, "ab");
    EXPECT_EQ(calls[1].colour, host::Colour::of(1, 0, 0));
    EXPECT_EQ(calls[1].background, host::Colour::host(7));
    g.area(2)->Redraw();
    EXPECT_EQ(g.drawn(2).size(), 2u) << "rule 81: a new drawing replaces the frame";

    // Rule 83.
    Int32 l = 0, t = 0, r = 0, b = 0;
    // Border kind 1 answers fixed sizes on each side; kind 0 answers none.
    g.area(2)->GetBorderSize(1, &l, &t, &r, &b);
    EXPECT_EQ((std::vector<Int32>{l, t, r, b}), (std::vector<Int32>{2, 3, 4, 5}));
    g.area(2)->GetBorderSize(0, &l, &t, &r, &b);
    EXPECT_EQ(l + t + r + b, 0);
    EXPECT_EQ(g.area(2)->DrawGetFontHeight(), 12);
    EXPECT_EQ(g.area(2)->DrawGetTextWidth(String("abc")), 21);
    // Rule 87.
    EXPECT_EQ(host::utf8(RealToString(0.5)), "0.500");
    EXPECT_EQ(host::utf8(RealToString(-0.0001)), "0.000");
    EXPECT_EQ(host::utf8(RealToString(-2)), "-2.000");
}

TEST_F(HostGui, ScriptedMouseKeysAndParentMessages) {
    host::GuiHost g(kGuiId, BaseContainer());
    // The queued positions are handed out one per poll by the area's GetInputState loop, after
    // which the button reads as released.
    g.dragTo(12, 13);
    g.dragTo(-5, 40);
    g.holdKey(0xF010, true);
    // Presses gadget 2 at screen position (10, 11); the Area's InputEvent runs inside this call.
    EXPECT_TRUE(g.press(2, BFM_INPUT_MOUSELEFT, 10, 11));
    Area& a = gui(g).area;
    // Rule 84/85: local positions after Global2Local, then the release at the last screen position.
    EXPECT_EQ(a.seen, (std::vector<std::pair<Int32, Int32>>{{10, 11}, {12, 13}, {-5, 40}}));
    EXPECT_EQ(a.released, std::make_pair(Int32(95), Int32(240)));
    EXPECT_TRUE(a.keyHeld);
    // Rule 80: the area's message is recorded and reaches its dialog as a command of its id.
    ASSERT_EQ(g.parentMessages().size(), 1u);
    EXPECT_TRUE(g.parentMessages()[0].fromArea);
    EXPECT_EQ(g.parentMessages()[0].sender, 2);
    EXPECT_EQ(gui(g).commands.back(), std::make_pair(Int32(2), Int32(BFM_ACTION)));
    // The dialog's own message is recorded with the dialog's id as sender and is not marked as
    // coming from an area.
    gui(g).SendParentMessage(BaseContainer(9));
    EXPECT_FALSE(g.parentMessages()[1].fromArea);
    EXPECT_EQ(g.parentMessages()[1].sender, 7000);

    g.dragTo(1, 1);
    g.holdKey(0xF010, false);
    g.press(2, BFM_INPUT_MOUSELEFT, 3, 4);
    EXPECT_FALSE(a.keyHeld);
    // Only one position is queued for this press, so seen gains the press point and then (1, 1).
    EXPECT_EQ(a.seen.back(), std::make_pair(Int32(1), Int32(1))) << "one queued position";
    BaseContainer st;
    EXPECT_FALSE(a.GetInputState(0x1234, 1, st)) << "other devices cannot be read";
}

TEST_F(HostGui, PopupAnswersOnlyWhatItOffers) {
    BaseContainer sub;
    sub.SetString(1, String("Title"));
    sub.SetString(11, String("in sub"));
    sub.SetString(12, String("off&d&"));
    BaseContainer menu;
    // Entries 10 and 12 carry the &c& and &d& markers, and the sub-menu at 20 keeps its title
    // under id 1; per the cases, the first marker still answers and the second dismisses.
    menu.SetString(10, String("top&c&"));
    menu.SetContainer(20, sub);
    struct Case {
        Int32 queued;
        Int32 answer;
        char const* why;
    };
    Case const cases[] = {
        {10, 10, "a ticked entry"},
        {11, 11, "an entry of a sub-menu"},
        {12, 0, "a disabled entry dismisses"},
        {1, 0, "a sub-menu's title is no entry"},
        {20, 0, "a sub-menu is no entry"},
        {99, 0, "an entry the menu lacks"},
    };
    for (Case const& c : cases) {
        // Each case gets a fresh host, so the queued answer and the recorded popups start out
        // empty.
        host::GuiHost g(kGuiId, BaseContainer());
        g.choose(c.queued);
        Int32 main = -1;
        // The popup returns the queued id only when the menu offers it as a selectable entry, and
        // 0 otherwise; main receives the same value.
        EXPECT_EQ(ShowPopupMenu(nullptr, 3, 4, menu, 72, &main), c.answer) << c.why;
        EXPECT_EQ(main, c.answer) << c.why;
        ASSERT_EQ(g.popups().size(), 1u);
        EXPECT_EQ(g.popups()[0].flags, 72);
        EXPECT_TRUE(g.popups()[0].menu == menu);
        g.clearMessages();
    }
    EXPECT_EQ(ShowPopupMenu(nullptr, 0, 0, menu, 0), 0) << "nothing queued: dismissed";
}

TEST(HostContainers, HoldContainersByValue) {
    // The container is copied into outer at id 3 with its id 7 and value 5, so the later SetInt32
    // changes only inner.
    BaseContainer inner(7);
    inner.SetInt32(1, 5);
    BaseContainer outer;
    outer.SetContainer(3, inner);
    inner.SetInt32(1, 6);
    EXPECT_EQ(outer.GetContainer(3).GetInt32(1), 5) << "rule 88: copied in";
    EXPECT_EQ(outer.GetContainer(3).GetId(), 7);
    EXPECT_EQ(outer.GetData(3).GetType(), DA_CONTAINER);
    // An absent id answers an empty container.
    EXPECT_EQ(outer.GetContainer(4).GetCount(), 0);
    EXPECT_EQ(outer.GetInt32(3, -1), -1) << "another kind answers the default";
    BaseContainer copy = outer;
    EXPECT_TRUE(copy == outer);
    // copy now holds inner with its value 6, so it no longer equals outer.
    copy.SetContainer(3, inner);
    EXPECT_FALSE(copy == outer);
}

} // namespace
