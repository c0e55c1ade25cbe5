// Locations and their move buttons, the close-up stack, the inventory and the toolbar's
// placement.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "game/FrameworkFixture.h"
#include "game/framework/ItemManager.h"
#include "game/framework/ScreenManager.h"
#include "game/framework/UIManager.h"
#include "game/framework/UI_Character.h"
#include "game/framework/UI_Fade.h"
#include "game/framework/UI_Text.h"
#include "game/framework/UI_Toolbar.h"
#include "game/framework/UpscreenManager.h"
#include "platform/scene/BoxCollider2D.h"
#include "platform/scene/Engine.h"
#include "platform/scene/UISprite.h"
#include "platform/services/AudioKit.h"

using framework_test::FrameworkFixture;
using game::GameManager;
using game::UI_Toolbar;
using platform::GameObject;
using platform::Vec3;

// These tests load a stage into a fixture world, drive it through GameManager calls or through
// taps that pass the hit test, and then read the state left in the screen, close-up, item and
// toolbar managers. A location move swaps the places of two locations and refreshes the move
// buttons and the label. Close-ups work as a stack of names whose top is moved into view while the
// others stay parked. The inventory sits on top of that stack, because a second tap on a selected
// box opens a close-up. Fades and text need frames, so those cases step the engine before they
// assert.
class LocationTest : public FrameworkFixture {
protected:
    // Packs the three active flags into one string in fixed positions, so "LR-" means left and
    // right shown with the centre hidden, and a mismatch prints the whole bar at once.
    std::string Buttons() {
        auto& move = Gm()->ui->tool->move;
        std::string s;
        s += move.btn_left->ActiveSelf() ? "L" : "-";
        s += move.btn_right->ActiveSelf() ? "R" : "-";
        s += move.btn_center->ActiveSelf() ? "C" : "-";
        return s;
    }
};

// --- Move buttons per location and stage ------------------------------------------------------

struct ButtonCase {
    const char* scene;
    int location;
    const char* shown;  // left, right, centre: letter shown or "-"
};

class MoveButtons : public LocationTest, public ::testing::WithParamInterface<ButtonCase> {};

// The same location is loaded under different stages to see a way open: location 0 shows "L--" in
// Stage01 and "LR-" in Stage03.
TEST_P(MoveButtons, OpenStepByStepWithTheStages) {
    const ButtonCase& c = GetParam();
    LoadStage(c.scene);
    // A location present in the scene is entered by a full move. For one that is absent,
    // ChangeBtnMove sets the buttons alone, so the table can be checked past the end of the
    // scene's locations.
    if (Gm()->screen->HasLocation(c.location))
        Gm()->LocationMove(std::to_string(c.location));
    else
        Gm()->ui->tool->ChangeBtnMove(c.location);  // beyond the fixture's eight locations
    EXPECT_EQ(Buttons(), c.shown);
}

// The pairs mark where a button appears: location 1 gains its left button between Stage01 and
// Stage02, and location 4 its right one between Stage04 and Stage05. Locations 6 and 7 have just
// the centre button, and 8 has none.
INSTANTIATE_TEST_SUITE_P(
    Table, MoveButtons,
    ::testing::Values(ButtonCase{"Stage01", 0, "L--"}, ButtonCase{"Stage03", 0, "LR-"},
                      ButtonCase{"Stage01", 1, "-R-"}, ButtonCase{"Stage02", 1, "LR-"},
                      ButtonCase{"Stage01", 2, "-R-"}, ButtonCase{"Stage01", 3, "LR-"},
                      ButtonCase{"Stage04", 4, "L--"}, ButtonCase{"Stage05", 4, "LR-"},
                      ButtonCase{"Stage05", 5, "L--"}, ButtonCase{"Stage07", 6, "--C"},
                      ButtonCase{"Stage07", 7, "--C"}, ButtonCase{"Stage07", 8, "---"}),
    [](const auto& info) {
        // Gives names such as "Stage05_at_4". Test names must be unique and hold just letters,
        // digits and underscores, so a new row needs its own pair of scene and location.
        return std::string(info.param.scene) + "_at_" + std::to_string(info.param.location);
    });

// Read from left to right, the row is 2, 1, 0, 3, 4, 5: going left from 3 gives 0, then 1, then 2.
// The centre button leads from 7 to 6 and from 6 to 5, outside that row.
TEST_F(LocationTest, DirectionsFollowTheRowOfLocations) {
    struct Row {
        int from;
        const char* move;
        int to;
    };
    // A target of -1 means there is no way: past either end of the row, a direction the location
    // lacks, or a number such as 9 that has no ways. MoveTarget is static, so no stage is loaded
    // here.
    for (Row r : {Row{3, "left", 0}, Row{0, "left", 1}, Row{1, "left", 2}, Row{5, "left", 4},
                  Row{4, "left", 3}, Row{2, "right", 1}, Row{1, "right", 0}, Row{0, "right", 3},
                  Row{3, "right", 4}, Row{4, "right", 5}, Row{7, "center", 6}, Row{6, "center", 5},
                  Row{2, "left", -1}, Row{5, "right", -1}, Row{0, "center", -1}, Row{6, "left", -1},
                  Row{9, "left", -1}})
        EXPECT_EQ(GameManager::MoveTarget(r.from, r.move), r.to) << r.from << " " << r.move;
}

// Location 2 is the left end of the row, so "left" has no target. The player stays there, yet the
// arrival is still reported and the label and buttons are still set.
TEST_F(LocationTest, AMoveButtonWithoutAWayStillRefreshesAndArrives) {
    LoadStage("Stage03");
    Gm()->LocationMove("2");
    // Drops the arrival caused by entering location 2, so the single 2 expected below can come
    // only from the refused move.
    Gm()->arrivals.clear();
    Gm()->LocationMove("left");
    EXPECT_EQ(Gm()->screen->now_screen, 2);
    EXPECT_EQ(Gm()->arrivals, std::vector<int>{2});
    EXPECT_EQ(Gm()->ui->tool->top.location_label->text, "Two");
    EXPECT_EQ(Buttons(), "-R-");
}

// A move swaps two locations: the one entered takes the place of the one left, and the other way
// round. Going back must undo the swap exactly, or places would drift with repeated moves.
TEST_F(LocationTest, MovingThereAndBackLeavesEveryLocationWhereItWas) {
    LoadStage("Stage03");
    Vec3 l0 = Obj("World/L0")->LocalPosition(), l3 = Obj("World/L3")->LocalPosition();
    Gm()->screen->ScreenMove(3);
    EXPECT_EQ(Obj("World/L3")->LocalPosition(), l0);
    EXPECT_EQ(Obj("World/L0")->LocalPosition(), l3);
    Gm()->screen->ScreenMove(0);
    EXPECT_EQ(Obj("World/L0")->LocalPosition(), l0);
    EXPECT_EQ(Obj("World/L3")->LocalPosition(), l3);
    Gm()->screen->ScreenMove(12);  // no such location: refused
    EXPECT_EQ(Gm()->screen->now_screen, 0);
}

TEST_F(LocationTest, MoveButtonFadesAndStartsTheAmbienceOfTheArrival) {
    LoadStage("Stage05");
    Gm()->LocationMove("3");
    // The tap starts a timed move. The checks that follow it at once see the covered phase, with
    // the bottom bar hidden; the arrival is checked after two seconds.
    Tap("BtnMoveRight");  // 3 -> 4, behind the black cover
    auto* cover = Gm()->ui->top_fade->game_object();
    EXPECT_FALSE(Gm()->ui->tool->bottom.obj->ActiveSelf());
    // The point is the middle of a 1080 by 1920 screen, where nothing but a full cover should
    // answer. The same point is tested again after the move to show that the cover has let go.
    EXPECT_EQ(engine->HitTest2D({540, 960}), cover);  // the cover takes taps during the move
    StepSeconds(2);
    EXPECT_EQ(Gm()->screen->now_screen, 4);
    EXPECT_TRUE(engine->Audio().IsPlaying("bgs_river"));
    // The fade-in comes back as an optional, so its presence is asserted before it is
    // dereferenced. An absent value ends the test here.
    ASSERT_TRUE(engine->Audio().SubItemFadeIn("bgs_river", 0).has_value());
    EXPECT_NEAR(*engine->Audio().SubItemFadeIn("bgs_river", 0), 0.6, 1e-6);
    EXPECT_TRUE(Gm()->ui->tool->bottom.obj->ActiveSelf());
    EXPECT_EQ(Gm()->ui->tool->top.location_label->text, "Four");
    EXPECT_NE(engine->HitTest2D({540, 960}), cover);

    Gm()->LocationMove("0");
    Tap("BtnMoveLeft");  // 0 -> 1: no ambience there, and the river is stopped on the way
    StepSeconds(3);
    EXPECT_EQ(Gm()->screen->now_screen, 1);
    EXPECT_FALSE(engine->Audio().IsPlaying("bgs_river"));
    EXPECT_EQ(Gm()->arrivals.back(), 1);
}

// --- The close-up stack -----------------------------------------------------------------------

class CloseUpTest : public FrameworkFixture {
protected:
    // Shown works by position and not by the active flag: a close-up is in view when its x and y
    // equal the controller's. Depth is left out because close-ups keep their own z.
    Vec3 ViewPosition() const { return Gm()->up_screen->game_object()->LocalPosition(); }
    bool Shown(const std::string& name) {
        Vec3 p = Obj("Upscreen/" + name)->WorldPosition();
        return p.x == ViewPosition().x && p.y == ViewPosition().y;
    }
    // Returned by value, with the close-up in view last, so a result is a snapshot that later
    // calls do not change.
    std::vector<std::string> Stack() const { return Gm()->up_screen->up_data; }
};

TEST_F(CloseUpTest, ShowShowBackBackPopsOneLevelAtATime) {
    LoadStage();
    // Taken before anything is shown, this is the place A must return to both when B covers it and
    // when the stack empties.
    Vec3 parked_a = Obj("Upscreen/A")->WorldPosition();
    Gm()->UpscreenShow("A", "upscreen");
    Gm()->UpscreenShow("B", "upscreen");
    EXPECT_TRUE(Shown("B"));
    EXPECT_EQ(Obj("Upscreen/A")->WorldPosition(), parked_a);
    // With the stack at A, B, prev_up names the level below the top. After one back only A is left
    // and prev_up is empty again.
    EXPECT_EQ(Gm()->up_screen->prev_up, "A");
    Tap("BtnBack");
    EXPECT_TRUE(Shown("A"));
    EXPECT_EQ(Gm()->up_screen->prev_up, "");
    EXPECT_EQ(Stack(), std::vector<std::string>{"A"});
    Step(2);
    Tap("BtnBack");
    EXPECT_EQ(Gm()->up_screen->now_up, "");
    EXPECT_TRUE(Stack().empty());
    EXPECT_EQ(Obj("Upscreen/A")->WorldPosition(), parked_a);
    // An empty stack hands control back to the location: the move bar replaces the action bar and
    // the blocker over the location is lifted.
    EXPECT_TRUE(Gm()->ui->tool->move.obj->ActiveSelf());
    EXPECT_FALSE(Gm()->ui->tool->action.obj->ActiveSelf());
    EXPECT_FALSE(Gm()->screen->blocker->ActiveSelf());
}

TEST_F(CloseUpTest, ChangeReplacesTheTopAndBackThenCloses) {
    LoadStage();
    Gm()->UpscreenShow("A", "upscreen");
    // Change swaps the top instead of pushing, so the stack is B and not A, B. One UpscreenBack
    // therefore empties it, where after a second Show it would have led back to A.
    Gm()->UpscreenChange("B", "upscreen");
    EXPECT_EQ(Stack(), std::vector<std::string>{"B"});
    EXPECT_EQ(Gm()->up_screen->prev_up, "");
    EXPECT_TRUE(Shown("B"));
    EXPECT_FALSE(Shown("A"));
    Gm()->UpscreenBack();
    EXPECT_TRUE(Stack().empty());
    EXPECT_FALSE(Shown("B"));
}

// With an empty stack there is no top to replace, so Change has to do what opening does, including
// the action bar and the sound.
TEST_F(CloseUpTest, ChangeWithNothingOpenShowsWithItsSound) {
    LoadStage();
    Gm()->UpscreenChange("TextUp", "upscreen");
    EXPECT_EQ(Gm()->up_screen->now_up, "TextUp");
    EXPECT_TRUE(Gm()->ui->tool->action.obj->ActiveSelf());
    EXPECT_TRUE(engine->Audio().IsPlaying("upscreen"));
}

// The list must hold the shared close-up itself, but neither the node named Common nor the
// blocker. Either of those in the list would be parked and shown like a close-up.
TEST_F(CloseUpTest, CollectsTheSharedCloseUpsAndSkipsTheBlocker) {
    LoadStage();
    std::vector<std::string> names;
    for (GameObject* o : Gm()->up_screen->objects) names.push_back(o->Name());
    EXPECT_NE(std::find(names.begin(), names.end(), "Sc01_Drawer"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "Common"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "Blocker"), names.end());
}

TEST_F(CloseUpTest, CloseUpsAreParkedInARowBeforeTheirPlacesAreRecorded) {
    // The fixture writes its close-ups at x 200 and beyond, at y 0: the controller moves them.
    Load(std::string(framework_test::STAGE_WORLD), "Stage90");
    game::UpscreenManager* up = Gm()->up_screen;
    std::vector<GameObject*> parked;
    // The candidates are read from the scene tree, leaving out the two children that are not
    // close-ups, and the assertion below guards the access to parked[0].
    for (auto& child : up->game_object()->Children())
        if (child->Name() != "Common" && child->Name() != "Blocker") parked.push_back(child.get());
    ASSERT_FALSE(parked.empty());
    // Parked when the scene is made, before its first frame.
    EXPECT_EQ(parked[0]->WorldPosition().y, up->parking.y);
    ASSERT_TRUE(StepUntil([this] { return Gm()->started; }, 5));
    // The two lists run in parallel: positions[i] is the parking place of objects[i], so a size
    // mismatch would make the loop's indexing invalid.
    ASSERT_EQ(up->objects.size(), up->positions.size());
    for (size_t i = 0; i < up->objects.size(); ++i) {
        SCOPED_TRACE(up->objects[i]->Name());
        Vec3 p = up->objects[i]->WorldPosition();
        EXPECT_EQ(up->positions[i], p) << "recorded where it was parked";
        // The row grows along x by one parking_step per index, so index 2 lies two steps from
        // parking.x. Y is shared and z is untouched.
        EXPECT_FLOAT_EQ(p.x, up->parking.x + static_cast<float>(i) * up->parking_step);
        EXPECT_FLOAT_EQ(p.y, up->parking.y);
        EXPECT_FLOAT_EQ(p.z, -5) << "its depth stays";
    }
    // Closing puts it back in its place in the row.
    Gm()->UpscreenShow("B", "upscreen");
    EXPECT_TRUE(Shown("B"));
    Gm()->UpscreenClose();
    EXPECT_EQ(Obj("Upscreen/B")->WorldPosition(), up->positions[1]);
}

// The veil behind the close-ups: on while a close-up that takes it is shown, whatever the
// stack did to get there, and never collected or parked as a close-up itself.
TEST_F(CloseUpTest, TheVeilLiesBehindEveryShownCloseUpButTheUndimmedOnes) {
    // The added scene text hangs Dim under Upscreen, where the close-ups also live, and lists
    // TextUp as the one that takes no veil. Being a child there, Dim would be collected if it were
    // not told apart.
    LoadStage("Stage01", R"SCN(
extend @Upscreen UpscreenManager.dim=@Upscreen/Dim UpscreenManager.no_dim=[@Upscreen/TextUp] {
    node Dim active=false pos=(0, 0, 0.1) { SpriteRenderer sprite="up_closeup_dim" size=(10.8, 19.2) }
}
)SCN");
    game::UpscreenManager* up = Gm()->up_screen;
    GameObject* dim = Obj("Upscreen/Dim");
    EXPECT_EQ(std::find(up->objects.begin(), up->objects.end(), dim), up->objects.end());
    EXPECT_EQ(dim->LocalPosition(), (Vec3{0, 0, 0.1f})) << "not parked";
    struct Step {
        const char* what;
        std::function<void()> act;
        bool veiled;
    };
    // The rows are one continuous story and cannot be reordered. After "changed to the dialogue
    // view" the stack is TextUp alone; showing the knife makes it TextUp, item_knife_01 with the
    // veil on; going back leaves TextUp and the veil goes off.
    const Step steps[] = {
        {"a close-up", [&] { up->Show("A"); }, true},
        {"another over it", [&] { up->Show("B"); }, true},
        {"back to the first", [&] { up->Back(); }, true},
        {"changed to the dialogue view", [&] { up->Change("TextUp"); }, false},
        {"a close-up over the dialogue view", [&] { up->Show("item_knife_01"); }, true},
        {"back to the dialogue view", [&] { up->Back(); }, false},
        {"changed to a name with no close-up", [&] { up->Change("Nowhere"); }, false},
        {"a close-up again", [&] { up->Change("A"); }, true},
        {"closed", [&] { up->Close(); }, false},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(dim->ActiveSelf(), step.veiled) << step.what;
    }
}

// --- The inventory ----------------------------------------------------------------------------

class InventoryTest : public FrameworkFixture {
protected:
    game::ItemManager* Items() { return Gm()->item; }
    // Gives the lit state of the selection frames in box order, so one comparison checks both that
    // the right frame is on and that the others are off.
    std::vector<bool> Frames() {
        std::vector<bool> out;
        for (GameObject* f : Items()->item_select) out.push_back(f->ActiveSelf());
        return out;
    }
};

// The state string is the item's name with a suffix: "_use" when selected, "_up" once its close-up
// is open, and empty when nothing is selected. Tapping the same box steps through these in turn.
TEST_F(InventoryTest, TapsOnABoxCycleSelectedCloseUpDeselected) {
    LoadStage();
    Gm()->ItemGet("item_knife_01", true);
    EXPECT_EQ(Items()->item_state, "item_knife_01_use");
    EXPECT_TRUE(engine->Audio().IsPlaying("item_get"));
    Gm()->ItemGet("item_gear_01", true);
    EXPECT_EQ(Items()->item_state, "item_gear_01_use");
    // The second item lands in box 1 and is selected on pickup, which must also switch off the
    // frame of box 0.
    EXPECT_EQ(Frames(), (std::vector<bool>{false, true, false, false, false, false}));

    ASSERT_NE(Gm()->ui->chara->name_labels, nullptr);
    // A name is planted first, because a label that was empty from the start would pass the check
    // below without being cleared.
    Gm()->ui->chara->name_labels->SetText("Girl");  // left by the last line spoken
    Tap("ItemBox01");  // selected again: its close-up with its description
    EXPECT_EQ(Items()->item_state, "item_gear_01_up");
    EXPECT_EQ(Gm()->up_screen->now_up, "item_gear_01");
    EXPECT_EQ(Gm()->ui->text->text_labels->text, "A gear.");
    EXPECT_EQ(Gm()->ui->chara->name_labels->text, "") << "a description has no speaker";
    EXPECT_TRUE(Gm()->ui->tool->bottom.text_frame->ActiveSelf());
    EXPECT_TRUE(Gm()->ui->tool->action.btn_back->ActiveSelf());
    Step(2);
    Tap("ItemBox01");  // deselected; the close-up stays
    EXPECT_EQ(Items()->item_state, "");
    EXPECT_EQ(Gm()->up_screen->now_up, "item_gear_01");
    Step(2);
    Tap("ItemBox00");  // another box: selected, the close-up unchanged
    EXPECT_EQ(Items()->item_state, "item_knife_01_use");
    EXPECT_EQ(Gm()->up_screen->now_up, "item_gear_01");
    Step(2);
    // The knife's close-up replaces the gear's and is not stacked on it, so the size stays 1 and a
    // single back leaves the close-up.
    Tap("ItemBox00");  // its close-up replaces the other item's close-up
    EXPECT_EQ(Gm()->up_screen->now_up, "item_knife_01");
    EXPECT_EQ(Gm()->up_screen->up_data.size(), 1u);
    EXPECT_EQ(Gm()->ui->text->text_labels->text, "A knife.");
}

TEST_F(InventoryTest, UsingAnItemEmptiesItsBoxAndClearsTheSelection) {
    LoadStage();
    Gm()->ItemGet("item_knife_01", false);
    Gm()->ItemGet("item_gear_01", true);
    // ItemHaving accepts part of a name: "knife" finds item_knife_01.
    EXPECT_TRUE(Items()->ItemHaving("knife"));
    // The gear is the selected item when the knife is used, so this also shows that using an item
    // clears the selection even when another item holds it.
    Gm()->ItemUse("item_knife_01");
    EXPECT_EQ(Items()->item_state, "");
    EXPECT_FALSE(Items()->item_sprite[0]->enabled);
    // The collider goes off with the picture, so an empty box takes no taps.
    EXPECT_FALSE(Obj("UI/Toolbar/Top/ItemBox00")->GetComponent<platform::BoxCollider2D>()->enabled);
    EXPECT_FALSE(Items()->ItemHaving("knife"));
    Gm()->ItemGet("item_knife_02", false);  // the emptied box is the first refilled
    EXPECT_EQ(Items()->box_state[0], "item_knife_02");
    // This item was never picked up, so the call must leave just one log line saying that no box
    // holds it.
    Gm()->ItemUse("item_pen_01");
    EXPECT_EQ(LogCount("その番号のアイテムはボックスに存在しません"), 1);
}

TEST_F(InventoryTest, AFullInventoryDropsTheNewItem) {
    LoadStage();
    // Six items, item_0 to item_5, fill the six boxes. The seventh finds no free one: it is logged
    // and dropped, and although selection was asked for, nothing is selected.
    for (int i = 0; i < 6; ++i) Gm()->ItemGet("item_" + std::to_string(i), false);
    Gm()->ItemGet("item_extra", true);
    EXPECT_EQ(LogCount("その番号のアイテムはデータに存在しません"), 1);
    EXPECT_FALSE(Items()->ItemHaving("item_extra"));
    EXPECT_EQ(Items()->item_state, "");
}

TEST_F(InventoryTest, CoversBlockTheBoxesWhileLinesRemain) {
    LoadStage();
    // "End" closes the list and is not a line to read, so this event has two lines. The covers are
    // up while "One." shows, and the tap that brings the last line, "Two.", takes them down.
    AddTextEvent("Two", {"One.", "Two.", "End"});
    Gm()->ItemGet("item_knife_01", false);
    Gm()->UpscreenShow("A", "soundoff");
    Gm()->TextShow("Two", 0);
    Step(10);
    EXPECT_TRUE(Items()->item_blocker[0]->ActiveSelf());
    Tap("ItemBox00");  // the cover takes the tap
    EXPECT_EQ(Items()->item_state, "");
    Tap("BtnTap");
    Step(10);
    EXPECT_FALSE(Items()->item_blocker[0]->ActiveSelf());
    Tap("ItemBox00");
    EXPECT_EQ(Items()->item_state, "item_knife_01_use");
}

// --- Toolbar placement ------------------------------------------------------------------------

TEST_F(LocationTest, ToolbarKeepsTheTopBarBelowTheUnsafeArea) {
    struct Row {
        platform::Rect safe;
        bool use;
        // The expected upper and lower edges of the top bar, measured from the screen's top edge.
        // The bar is 256 high, so a shift of 80 gives -80 and -336.
        float top, top_bottom;
    };
    for (Row r :
         {Row{{0, 80, 1080, 1840}, true, -80, -336}, Row{{0, 0, 1080, 1920}, true, 0, -256},
          Row{{0, 80.7f, 1080, 1800}, true, -80, -336}, Row{{0, 80, 1080, 1840}, false, 0, -256}}) {
        // The full screen is set before loading, so the row's own inset first takes effect in the
        // explicit ToolderSetting call below.
        engine->SetSafeArea({0, 0, 1080, 1920});
        LoadStage();
        engine->SetSafeArea(r.safe);
        UI_Toolbar* tool = Gm()->ui->tool;
        tool->SetUseSafeArea(r.use);
        tool->ToolderSetting();
        float top = 0, bottom = 0;
        UI_Toolbar::BarOffsets(tool->top.obj, 960, top, bottom);
        EXPECT_FLOAT_EQ(top, r.top);
        EXPECT_FLOAT_EQ(bottom, r.top_bottom);
        // Measured from the lower edge at -960, the bottom bar gives the same values for all four
        // rows: the inset moves the top bar alone.
        UI_Toolbar::BarOffsets(tool->bottom.obj, -960, top, bottom);
        EXPECT_FLOAT_EQ(top, 396);
        EXPECT_FLOAT_EQ(bottom, 140);
    }
    // The inset is logged as given, without rounding, and also when it is not used: rows one and
    // four give 80 twice, and row three gives 80.7 once.
    EXPECT_EQ(LogCount("_SafeArea:80"), 2);
    EXPECT_EQ(LogCount("_SafeArea:80.7"), 1);
}
