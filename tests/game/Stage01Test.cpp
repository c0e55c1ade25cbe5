// Stage 1 on its real scene: the gimmick-table paths that can go wrong (the girl's decision
// order, the machine without its gear, the knife keys, the delayed dial check, the stage's
// own sketchbook), and the stage's objects written into the shared world with extend.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/StageFixture.h"
#include "game/framework/BtnManager.h"
#include "game/framework/ItemManager.h"
#include "game/framework/UpscreenManager.h"
#include "game/stages/DialPad.h"
#include "game/stages/Manager01.h"
#include "platform/scene/BoxCollider.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SpriteRenderer.h"
#include "platform/scene/Tween.h"
#include "storage/PrefKeys.h"
#include "storage/Prefs.h"

using framework_test::FrameworkFixture;
using framework_test::StageFixture;
using game::Manager01;
using platform::GameObject;
using storage::PrefKeys;
using storage::Prefs;

class Stage01Test : public StageFixture<Manager01> {
protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        StartStage(1);
        gm->intro_flg = 4;  // free play
        gm->TextClose();
        gm->UpscreenClose();
        gm->ScreenActive(true);  // the opening text's close-up blocker
    }
    void TakeBluntPen() { Hit("World/Location1/St01_Pen"); }
    void TakeSketchbook() {
        Hit("Upscreen/St01_SketchBook/Page_01/St01_Sketchbook_02");
        Seconds(1);
    }
    void SharpenPen() {
        Hit("Upscreen/Common/Sc01_Cabinet/Sc01_Drawer_Open/St01_Sharpener");  // arrives selected
        Hit("Upscreen/item_pen_01/Up_Pen_01");
        Seconds(3);
    }
};

// --- The girl: what she is given, in the order the checks are made ---------------------------

struct GiftCase {
    const char* name;
    int pen;  // 0 none, 1 blunt, 2 sharpened
    bool book;
    const char* selected;  // item selected when she is tapped ("" for none)
    const char* shown;     // text shown, or "Clear:0" once the clear has run its fades
};

class GirlGifts : public Stage01Test, public ::testing::WithParamInterface<GiftCase> {};

TEST_P(GirlGifts, DecideByPenBookAndSelection) {
    const GiftCase& c = GetParam();
    if (c.pen >= 1) TakeBluntPen();
    if (c.pen == 2) SharpenPen();
    if (c.book) TakeSketchbook();
    ASSERT_EQ(gm->PenState(), c.pen);
    ASSERT_EQ(gm->BookState(), c.book ? 1 : 0);
    Deselect();
    Select(c.selected);
    gm->TextClose();
    gm->UpscreenShow("Sc00_Chara", "upscreen");
    Hit(GIRL);
    if (std::string(c.shown) == "Clear:0") {
        EXPECT_EQ(gm->clear_flg, 2);
        EXPECT_FALSE(Has("item_pen_02"));
        EXPECT_FALSE(Has("item_sketchbook_01"));
        Seconds(2);
        // Her delighted face comes with the first line of the clear text.
        EXPECT_TRUE(Obj(std::string(FACE) + "Eye_3")->ActiveSelf());
        EXPECT_TRUE(Obj(std::string(FACE) + "Mouth_0")->ActiveSelf());
    } else {
        EXPECT_EQ(gm->clear_flg, 0);
    }
    EXPECT_EQ(Shown(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Table, GirlGifts,
    ::testing::Values(
        GiftCase{"Nothing", 0, false, "", "Stage:0"},
        GiftCase{"BluntPenAndBookWithThePen", 1, true, "item_pen_01", "Stage:16"},
        GiftCase{"BluntPenAndBookWithTheBook", 1, true, "item_sketchbook_01", "Stage:16"},
        GiftCase{"BluntPenAndBookNothingSelected", 1, true, "", "Stage:0"},
        GiftCase{"SharpPenWithoutTheBook", 2, false, "item_pen_02", "Stage:0"},
        GiftCase{"SharpPenAndBookWithTheBook", 2, true, "item_sketchbook_01", "Clear:0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Stage01Test, GirlWithNothingShowsHerRestingRemarkFace) {
    gm->UpscreenShow("Sc00_Chara", "upscreen");
    Hit(GIRL);
    EXPECT_TRUE(Obj(std::string(FACE) + "Eye_0")->ActiveSelf());
    EXPECT_TRUE(Obj(std::string(FACE) + "Mayu_0")->ActiveSelf());
    EXPECT_TRUE(Obj(std::string(FACE) + "Mouth_0")->ActiveSelf());
}

// --- The bookshelf, the machine ---------------------------------------------------------------

TEST_F(Stage01Test, BookshelfRemarkComesOnce) {
    Hit("World/Location1/Sc01_BookShelf");
    EXPECT_EQ(Shown(), "Stage:14");
    gm->UpscreenClose();
    Hit("World/Location1/Sc01_BookShelf");
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(gm->up_screen->now_up, "Sc01_BookShelf");  // the close-up still opens
}

TEST_F(Stage01Test, LeverWithoutTheGearTurnsNothing) {
    GameObject* gear = Obj("Upscreen/Common/Sc01_Machine/Gear_01");
    gm->UpscreenShow("Sc01_Machine", "upscreen");
    Hit("Upscreen/Common/Sc01_Machine/St01_Lever");
    EXPECT_EQ(Shown(), "Stage:8");
    Seconds(4);
    EXPECT_FALSE(gear->GetComponent<platform::TweenRotation>()->IsPlaying());
    EXPECT_TRUE(Obj("Upscreen/Common/Sc01_Machine/St01_Lever")->ActiveSelf());

    Hit("Upscreen/Common/Sc01_Machine/St01_Set_Gear");  // nothing selected
    EXPECT_EQ(Shown(), "Stage:4");
    Hit("World/Location0/St01_Gear");
    gm->UpscreenShow("Sc01_Machine", "upscreen");
    Hit("Upscreen/Common/Sc01_Machine/St01_Set_Gear");  // the gear arrived selected
    EXPECT_EQ(Shown(), "Stage:6");
    EXPECT_FALSE(Has("item_gear_01"));
    EXPECT_TRUE(Obj("Upscreen/Common/Sc01_Machine/Gear_00")->ActiveSelf());
    EXPECT_TRUE(Obj("World/Location1/Sc01_Gear")->ActiveSelf());
    Hit("Upscreen/Common/Sc01_Machine/St01_Lever");
    Seconds(4.5);
    EXPECT_EQ(Shown(), "Stage:10");
    EXPECT_FALSE(Obj("Upscreen/Common/Sc01_Machine/St01_Lever")->ActiveSelf());
    EXPECT_NEAR(gear->LocalRotation().z, 36, 1e-3);
}

TEST_F(Stage01Test, TheRoomShowsTheMachineAsItsCloseUpDoes) {
    GameObject* machine = Obj("World/Location1/Sc01_Machine");
    GameObject* turned = Obj("World/Location1/Sc01_Machine_Turned");
    GameObject* room_gear = Obj("World/Location1/Sc01_Gear");
    auto machine_picture = [&] { return machine->GetComponent<platform::SpriteRenderer>(); };
    ASSERT_TRUE(machine_picture()->enabled);
    ASSERT_FALSE(turned->ActiveSelf());

    // The set gear sits on the room machine's axle where the close-up's empty seat is: the
    // same place across the machine's width.
    GameObject* seat = Obj("Upscreen/Common/Sc01_Machine/St01_Set_Gear");
    const float seat_across = seat->LocalPosition().x / 10;  // the close-up is 10 units wide
    const float room_across =
        (room_gear->LocalPosition().x - machine->LocalPosition().x) / machine_picture()->size.x;
    EXPECT_NEAR(room_across, seat_across, 0.03);

    Hit("World/Location0/St01_Gear");
    gm->UpscreenShow("Sc01_Machine", "upscreen");
    Hit("Upscreen/Common/Sc01_Machine/St01_Set_Gear");
    EXPECT_TRUE(room_gear->ActiveSelf());
    EXPECT_FALSE(turned->ActiveSelf());

    // After the lever the room has the turned picture in place of both, and the machine still
    // opens its close-up.
    Hit("Upscreen/Common/Sc01_Machine/St01_Lever");
    Seconds(4.5);
    EXPECT_TRUE(turned->ActiveSelf());
    EXPECT_FALSE(machine_picture()->enabled);
    EXPECT_FALSE(room_gear->ActiveSelf());
    gm->UpscreenClose();
    Hit(machine->Path());
    EXPECT_EQ(gm->up_screen->now_up, "Sc01_Machine");
}

// --- The rows that only talk ---------------------------------------------------------------

TEST_F(Stage01Test, TalkingRowsOpenTheirCloseUpAndShowTheirLine) {
    ExpectTalk({
        {"World/Location1/St01_Block", "TextUp", "Intro_02:4"},
        {"World/Location0/St01_Basket", "item_basket_01", "Stage:18"},
        {"Upscreen/item_arm_01/Up_Arm_01", "", "Stage:20"},
        // The world's sketchbook opens the stage's own close-up of that name.
        {"Upscreen/Common/Sc01_BookShelf/Sc01_ShelfDoor_OpenLeft/St01_SketchBook",
         "St01_SketchBook", "Common_02:6"},
        {"Upscreen/Common/Sc01_Cabinet/St01_Input", "St01_Input", ""},
        {"World/Location0/St01_Wreck", "TextUp", "Stage:24"},
        {"World/Location0/St01_Tree", "TextUp", "Stage:30"},
        {"World/Location1/St01_Window", "TextUp", "Stage:32"},
        {"World/Location1/St01_Table", "TextUp", "Stage:34"},
        {"Upscreen/Common/Sc01_Cabinet/St01_Cabinet_Panel", "", "Stage:36"},
        {"Upscreen/Common/Sc01_Cabinet/St01_Input/St01_Drawer_Locked", "", "Stage:38"},
        // Without the other half of the pair selected the pen and the sharpener stay.
        {"Upscreen/item_pen_01/Up_Pen_01", "", "Stage:0"},
    });
}

TEST_F(Stage01Test, TheTreeTellsOfSomeoneUnderItUntilSheHasBeenMet) {
    gm->intro_flg = 2;  // the clearing reached, the girl not met yet
    Hit("World/Location0/St01_Tree");
    EXPECT_EQ(Shown(), "Stage:28");
    gm->UpscreenClose();
    gm->intro_flg = 4;
    Hit("World/Location0/St01_Tree");
    EXPECT_EQ(Shown(), "Stage:30");
}

// --- The keys kept for stage 2 ----------------------------------------------------------------

// Stage 2 starts with one knife for each knife key stored, so the keys must name exactly the
// knives held, in whatever order the knife and its case were tapped.
struct KnifeOrderCase {
    const char* name;
    std::vector<const char*> taps;  // "knife" or "case", while the case is there to be tapped
    const char* knife;              // stored "item_knife"
    const char* knife2;             // stored "item_knife2"
    int loose, cased;               // knives held
    bool case_left;                 // the case still lies in the drawer
    const char* shown;              // the text after the last tap
};

class KnifeOrders : public Stage01Test, public ::testing::WithParamInterface<KnifeOrderCase> {};

TEST_P(KnifeOrders, StoredKeysNameTheKnivesHeld) {
    const KnifeOrderCase& c = GetParam();
    GameObject* knife_case = Obj("Upscreen/Common/Sc01_Cabinet/Sc01_Drawer_Open/St01_KnifeCase");
    for (const char* tap : c.taps) {
        if (std::string(tap) == "knife") {
            Hit("World/Location1/St01_Knife");
        } else {
            ASSERT_TRUE(knife_case->ActiveSelf()) << "the case was tapped after it was taken";
            Hit(knife_case->Path());
        }
    }
    EXPECT_EQ(Prefs::Get(PrefKeys::ITEM_KNIFE), c.knife);
    EXPECT_EQ(Prefs::Get(PrefKeys::ITEM_KNIFE2), c.knife2);
    EXPECT_EQ(Count("item_knife_01"), c.loose);
    EXPECT_EQ(Count("item_knife_02"), c.cased);
    EXPECT_EQ(knife_case->ActiveSelf(), c.case_left);
    EXPECT_EQ(Shown(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Table, KnifeOrders,
    ::testing::Values(
        KnifeOrderCase{"KnifeThenCase", {"knife", "case"}, "", "get", 0, 1, false, "Item:6"},
        // The case holds no knife of its own: before the knife it only says where one belongs.
        KnifeOrderCase{"CaseAlone", {"case"}, "", "", 0, 0, true, "Stage:22"},
        KnifeOrderCase{"CaseThenKnife", {"case", "knife"}, "get", "", 1, 0, true, "Item:4"},
        KnifeOrderCase{
            "CaseKnifeCase", {"case", "knife", "case"}, "", "get", 0, 1, false, "Item:6"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Stage01Test, ArmKeyFollowsItsPickUp) {
    EXPECT_EQ(Prefs::Get(PrefKeys::ITEM_ARM), "");
    Hit("World/Location0/St01_MagicHand");
    EXPECT_EQ(Prefs::Get(PrefKeys::ITEM_ARM), "get");
    EXPECT_EQ(Shown(), "Item:14");
}

// --- The dial pad's delayed check -------------------------------------------------------------

TEST_F(Stage01Test, BurstOfDialTapsIsJudgedOnceAfterTheLast) {
    auto* pad = Part<game::St01_Input>("Upscreen/St01_Input");
    gm->UpscreenShow("St01_Input", "upscreen");
    for (int key : {0, 0, 0, 1, 2, 2, 2}) {  // 3, 1, 3: one turn short
        gm->InputAction01(key);
        Seconds(0.2);
        EXPECT_TRUE(gm->btn->top_limiter && gm->btn->bottom_limiter);
    }
    Seconds(0.3);  // 0.4 s after the last turn
    EXPECT_TRUE(gm->btn->bottom_limiter);
    Seconds(0.3);
    EXPECT_FALSE(gm->btn->top_limiter || gm->btn->bottom_limiter);  // judged wrong: freed
    EXPECT_EQ(pad->EntryText(), "313");                             // the states stay
    EXPECT_EQ(Shown(), "");                                         // and no message

    gm->InputAction01(2);
    Seconds(1);
    EXPECT_TRUE(pad->clear_flg);
    Seconds(1.5);
    EXPECT_EQ(Shown(), "Common_01:2");
    EXPECT_EQ(gm->up_screen->now_up, "Sc01_Cabinet");
    EXPECT_FALSE(Obj("Upscreen/Common/Sc01_Cabinet/St01_Input")->ActiveSelf());
    EXPECT_TRUE(Obj("Upscreen/Common/Sc01_Cabinet/Sc01_Drawer_Close")
                    ->GetComponent<platform::BoxCollider>()
                    ->enabled);
    for (GameObject* key : gm->st01_btn_input)
        EXPECT_FALSE(key->GetComponent<platform::BoxCollider>()->enabled);
    // The room's cabinet shows its drawer without the lock too, and still opens its close-up.
    GameObject* cabinet = Obj("World/Location1/Sc01_Cabinet");
    EXPECT_TRUE(Obj("World/Location1/Sc01_Cabinet_Unlocked")->ActiveSelf());
    EXPECT_FALSE(cabinet->GetComponent<platform::SpriteRenderer>()->enabled);
    EXPECT_TRUE(cabinet->GetComponent<platform::BoxCollider>()->enabled);
}

// --- The stage's own sketchbook ---------------------------------------------------------------

TEST_F(Stage01Test, LastPageOfHerSketchbookGivesTheItem) {
    gm->UpscreenShow("St01_SketchBook", "upscreen");
    Hit("Upscreen/St01_SketchBook/Page_00/St01_Sketchbook_01");
    Seconds(1);
    EXPECT_TRUE(Obj("Upscreen/St01_SketchBook/Page_01")->ActiveSelf());
    EXPECT_FALSE(Has("item_sketchbook_01"));
    Hit("Upscreen/St01_SketchBook/Page_01/St01_Sketchbook_02");
    Seconds(1);
    EXPECT_TRUE(Has("item_sketchbook_01"));
    EXPECT_EQ(Shown(), "Item:12");  // not the shared book's last-page line
    EXPECT_EQ(gm->up_screen->now_up, "item_sketchbook_01");
    EXPECT_FALSE(Obj("Upscreen/Common/Sc01_BookShelf/Sc01_ShelfDoor_OpenLeft/St01_SketchBook")
                     ->ActiveSelf());
}

// --- The stage's objects in the shared world ---------------------------------------------------

TEST_F(Stage01Test, StageObjectsMoveShowAndTakeTapsWithTheWorldTheyBelongTo) {
    // An object of a location goes where its location goes.
    GameObject* cabin = Obj("World/Location1");
    GameObject* pen = Obj("World/Location1/St01_Pen");
    auto offset = [&] { return pen->WorldPosition().x - cabin->WorldPosition().x; };
    const float before = offset();
    gm->LocationMove("0");
    EXPECT_NEAR(offset(), before, 1e-4);
    EXPECT_GT(std::abs(pen->WorldPosition().x), 5) << "the cabin's pen is out of view";
    gm->LocationMove("1");
    EXPECT_NEAR(offset(), before, 1e-4);
    EXPECT_NEAR(cabin->WorldPosition().x, 0, 1e-4);

    // The drawer's contents are shown exactly while the open drawer is.
    GameObject* sharpener = Obj("Upscreen/Common/Sc01_Cabinet/Sc01_Drawer_Open/St01_Sharpener");
    EXPECT_FALSE(sharpener->ActiveInHierarchy());
    gm->Sc01_Drawer_Open(true, false);
    EXPECT_TRUE(sharpener->ActiveInHierarchy());
    gm->Sc01_Drawer_Open(false, false);
    EXPECT_FALSE(sharpener->ActiveInHierarchy());

    // The stage's close-ups are collected with the shared ones, and a stage object in a shared
    // close-up takes the tap in front of the close-up's own pictures in the frame it opens.
    ASSERT_NE(gm->up_screen->FindUpscreen("item_gear_01"), nullptr);
    ASSERT_NE(gm->up_screen->FindUpscreen("TextUp"), nullptr);
    gm->UpscreenShow("Sc01_Cabinet", "upscreen");
    GameObject* lock = Obj("Upscreen/Common/Sc01_Cabinet/St01_Input");
    EXPECT_NEAR(lock->WorldPosition().y, -1.5f, 1e-4);
    GameObject* hit = engine->Raycast3D(engine->WorldToScreen(lock->WorldPosition()));
    EXPECT_EQ(hit ? hit->Path() : "", lock->Path());
}

TEST_F(Stage01Test, EveryCloseUpIsParkedOutOfViewApartFromTheOthers) {
    // The scene gives its close-ups no position: the controller's row keeps each out of the
    // main camera's 10.8 x 19.2 view and clear of its neighbours, in front of the locations.
    game::UpscreenManager* up = gm->up_screen;
    ASSERT_GT(up->objects.size(), 30u);
    for (size_t i = 0; i < up->objects.size(); ++i) {
        SCOPED_TRACE(up->objects[i]->Name());
        platform::Vec3 p = up->positions[i];
        EXPECT_GT(std::abs(p.y), 9.6f + 6);
        EXPECT_FLOAT_EQ(p.z, -5);
        if (i > 0) {
            EXPECT_GE(p.x - up->positions[i - 1].x, 10.8f);
        }
    }
}
