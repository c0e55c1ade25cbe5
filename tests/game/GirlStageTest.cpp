// The layer the stage controllers share, on a controller of the test's own placed in the
// framework fixture's world with a small face set, and on the real stages: the registration
// through the template and GirlStage, the table dispatch of taps and line codes, the girl's
// face and poses, the pick-up, an opened lock and the bars of a clear.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/StageFixture.h"
#include "game/framework/BtnManager.h"
#include "game/framework/ScreenManager.h"
#include "game/framework/UIManager.h"
#include "game/framework/UI_Toolbar.h"
#include "game/framework/UpscreenManager.h"
#include "game/stages/Sc00_CharaSet.h"
#include "game/stages/StageTables.h"
#include "platform/scene/UISprite.h"

using framework_test::StageFixture;
using game::ALWAYS;
using game::GimmickTable;
using platform::GameObject;

namespace {

// A stage of the test's own: its rows record what acted.
class TableProbe : public game::StageTables<TableProbe> {
    ESCAPE_COMPONENT(TableProbe)
public:
    // The scene text sets this to "bound", so the first "A" row fails until a test writes "open"
    // into it. One field thus proves the binding from the scene and steers a row's condition.
    ESCAPE_FIELD(std::string, note);
    // What the rows did, in the order they acted. It grows through a test, so tests clear it
    // before they check that nothing acted.
    std::vector<std::string> acted;

    // Music and banner are switched off so that the start leaves no text on screen and the tests
    // begin from a quiet stage.
    std::optional<game::StageOpening> Opening() const override {
        game::StageOpening opening;
        opening.music.clear();
        opening.banner = false;
        return opening;
    }
    // Rows for taps, matched by the tapped object's own name. The two "A" rows depend on their
    // order: the conditional one comes first, since an ALWAYS row above it would act every time
    // and hide it.
    static const GimmickTable<TableProbe>& Gimmicks() {
        static const GimmickTable<TableProbe> rows = {
            {"Thing", ALWAYS, [](TableProbe& m) { m.acted.push_back("Thing"); }},
            {"A", [](const TableProbe& m) { return m.note == "open"; },
             [](TableProbe& m) { m.acted.push_back("A open"); }},
            {"A", ALWAYS, [](TableProbe& m) { m.acted.push_back("A"); }},
        };
        return rows;
    }
    // Rows for line codes, kept apart from the taps. The entry reads "line wave" rather than
    // "wave", so the record shows which table acted.
    static const GimmickTable<TableProbe>& LineGimmicks() {
        static const GimmickTable<TableProbe> rows = {
            {"wave", ALWAYS, [](TableProbe& m) { m.acted.push_back("line wave"); }},
        };
        return rows;
    }

    using GirlStage::ClearBarsOut;
    using GirlStage::ClearBottomBarIn;
    using GirlStage::HideArms;
    using GirlStage::Receive;
    using GirlStage::ShowArm;
    using GirlStage::ShowEmo;
    using GirlStage::ShowUnlocked;
};

// The base named here is GirlStage, although the class derives from the StageTables template. The
// type chain seen by the engine therefore skips the template, as the registration test below
// checks.
ESCAPE_REGISTER_COMPONENT(TableProbe, game::GirlStage) {}

// A part's place in its list is the index that face codes and ShowArm use. At the start Eye_0,
// Mayu_0 and Mouth_0 are on and the rest is off. Only eyes and arms have two entries, so a code
// for this set can pick only 0 for the other parts.
const char* const FACE_SET = R"SCN(
node Girl {
    node Body { }
    node Face {
        Sc00_CharaSet eye=[@Girl/Face/Eye_0, @Girl/Face/Eye_1] hoho=[@Girl/Face/Hoho_0]
            mayu=[@Girl/Face/Mayu_0] mouth=[@Girl/Face/Mouth_0]
            arm=[@Girl/Face/Arm_0, @Girl/Face/Arm_1] emo=@Girl/Face/Emo
        node Eye_0 { }
        node Eye_1 active=false { }
        node Hoho_0 active=false { }
        node Mayu_0 { }
        node Mouth_0 { }
        node Arm_0 active=false { }
        node Arm_1 active=false { }
        node Emo active=false { }
    }
}
)SCN";

// The object must carry a UISprite, because the component is used without a null check.
float Alpha(GameObject* o) {
    return o->GetComponent<platform::UISprite>()->Alpha();
}

}  // namespace

class GirlStageTest : public StageFixture<TableProbe> {
protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        std::string world = framework_test::STAGE_WORLD;
        // This text must occur in the shared world exactly as written. The assertion below stops
        // the set-up if that world changes, before a scene without the probe is loaded.
        const std::string probe = "ProbeManager ui=@UI";
        const size_t at = world.find(probe);
        ASSERT_NE(at, std::string::npos);
        // The probe takes the place of the shared world's controller and keeps its ui binding. Its
        // two girl references point into FACE_SET, so both texts have to be joined and loaded as
        // one scene.
        world.replace(at, probe.size(),
                      R"(TableProbe sc00_chara=@Girl/Face sc00_up_chara=@Girl/Body note="bound" )"
                      "ui=@UI");
        Load(world + FACE_SET, "Stage01");
        gm = dynamic_cast<TableProbe*>(game::GameManager::Instance());
        ASSERT_NE(gm, nullptr);
        Seconds(5);  // the start: cover and bars, no text
    }
    // The face parts shown, as "Eye_1 Mayu_0".
    std::string Face() {
        std::string shown;
        // The order of this list fixes the order of names in the result, which tests compare as a
        // whole string. Arms and the overlay are left out, so pose tests can use it to show that
        // the face stayed put.
        for (const char* part : {"Eye_0", "Eye_1", "Hoho_0", "Mayu_0", "Mouth_0"})
            if (Obj(std::string("Girl/Face/") + part)->ActiveSelf())
                shown += (shown.empty() ? "" : " ") + std::string(part);
        return shown;
    }
};

// --- Registration ---------------------------------------------------------------------------

TEST_F(GirlStageTest, AStageRegistersUnderGirlStageWhoseFieldsTheSceneBinds) {
    const platform::TypeInfo& type = gm->GetType();
    ASSERT_NE(type.base, nullptr);
    EXPECT_EQ(type.base->name, "GirlStage");  // the template adds no type of its own
    ASSERT_NE(type.base->base, nullptr);
    EXPECT_EQ(type.base->base->name, "GameManager");
    // Only note is declared by the probe itself. The other three are inherited, so FindField has
    // to search the base types as well.
    for (const char* field : {"note", "sc00_chara", "sc00_up_chara", "ui"})
        EXPECT_NE(type.FindField(field), nullptr) << field;
    EXPECT_FALSE(type.base->factory) << "GirlStage is placed only as a stage's base";

    EXPECT_EQ(gm->note, "bound");
    // Both fields are bound with the same @path notation, yet this one receives the component on
    // the object and the next one the object itself.
    EXPECT_EQ(gm->sc00_chara, Part<game::Sc00_CharaSet>("Girl/Face"));
    EXPECT_EQ(gm->sc00_up_chara, Obj("Girl/Body"));
}

// The real stages: the base's fields bound to the shared world's girl, the handlers their
// scenes bind found by name.
struct RealStageCase {
    int stage;
    std::vector<const char*> handlers;
};

// Here gm is a GirlStage pointer, so one test body serves the different stage controllers, while
// GetType still reports the concrete stage.
class RealStages : public StageFixture<game::GirlStage>,
                   public ::testing::WithParamInterface<RealStageCase> {};

TEST_P(RealStages, DeriveFromGirlStageAndBindHerAndTheirHandlers) {
    StartStage(GetParam().stage);
    const platform::TypeInfo& type = gm->GetType();
    ASSERT_NE(type.base, nullptr);
    EXPECT_EQ(type.base->name, "GirlStage");
    EXPECT_EQ(gm->sc00_chara, Part<game::Sc00_CharaSet>("Upscreen/Common/Sc00_Chara/Face"));
    // Checked first because a missing binding and a failed lookup, both null, would pass the
    // comparison below as equal.
    ASSERT_NE(gm->sc00_up_chara, nullptr);
    EXPECT_EQ(gm->sc00_up_chara, Obj(GIRL));
    for (const char* handler : GetParam().handlers)
        EXPECT_NE(type.FindMethod(handler), nullptr) << handler;

    // Her line's face code works in every stage, whatever the stage's own rows.
    Line("ff_3N02");
    const std::string face = FACE;
    // The characters after "ff_" stand for eye, hoho, mayu and mouth in turn: 3N02 gives Eye_3, no
    // hoho, Mayu_0 and Mouth_2.
    EXPECT_TRUE(Obj(face + "Eye_3")->ActiveSelf());
    EXPECT_TRUE(Obj(face + "Mayu_0")->ActiveSelf());
    EXPECT_TRUE(Obj(face + "Mouth_2")->ActiveSelf());
    EXPECT_FALSE(Obj(face + "Eye_0")->ActiveSelf());
}

INSTANTIATE_TEST_SUITE_P(
    Stages, RealStages,
    ::testing::Values(
        RealStageCase{1, {"InputAction01", "InputClear01", "InputFaild01"}},
        RealStageCase{2, {"InputAction01", "InputCheck01", "InputClear01", "InputFaild01"}},
        RealStageCase{3, {"InputAction01", "InputCheck01", "InputClear01", "InputFaild01"}}),
    [](const auto& info) { return "Stage" + std::to_string(info.param.stage); });

// --- The tables -----------------------------------------------------------------------------

TEST_F(GirlStageTest, TapsRunTheRowOfTheTappedObjectAlsoWhileTheBaseRests) {
    gm->Gimmic(Obj("World/L0/Thing"), nullptr);
    gm->Gimmic(Obj("World/L0/Thing"), nullptr);  // within the base's tap limiter
    EXPECT_EQ(gm->acted, (std::vector<std::string>{"Thing", "Thing"}));
    Seconds(0.1);

    // The note is still "bound", so the conditional row is passed over and the ALWAYS row records
    // "A". After the change to "open", the same tap records "A open".
    gm->Gimmic(Obj("World/L0/A"), nullptr);
    gm->note = "open";
    Seconds(0.1);
    gm->Gimmic(Obj("World/L0/A"), nullptr);  // the first row whose condition holds
    EXPECT_EQ(gm->acted, (std::vector<std::string>{"Thing", "Thing", "A", "A open"}));

    gm->acted.clear();
    gm->Gimmic(nullptr, Obj("World/L0/Thing"));      // a 2D tap reaches no row
    gm->Gimmic(Obj("World/L0/UnderMenu"), nullptr);  // no row of that name
    EXPECT_TRUE(gm->acted.empty());
}

TEST_F(GirlStageTest, LinesRunTheirRowAndHerFaceCodeSetsHerFace) {
    ASSERT_EQ(Face(), "Eye_0 Mayu_0 Mouth_0");
    Line("wave");
    EXPECT_EQ(gm->acted, std::vector<std::string>{"line wave"});
    EXPECT_EQ(Face(), "Eye_0 Mayu_0 Mouth_0");

    gm->acted.clear();
    // N shows no part of its kind instead of keeping the old one: 1N0N selects Eye_1 and Mayu_0,
    // and Mouth_0, which was on, goes off.
    Line("ff_1N0N");
    EXPECT_EQ(Face(), "Eye_1 Mayu_0");
    Line("ff_1");  // too short: her face stays
    EXPECT_EQ(Face(), "Eye_1 Mayu_0");
    EXPECT_TRUE(gm->acted.empty());
}

TEST_F(GirlStageTest, OnlyTheGirlsFaceChangesWithASpeakersFace) {
    const struct {
        game::SelectCharacter chara;
        const char* face;
    } cases[] = {
        {game::SelectCharacter::Man, "Eye_0 Mayu_0 Mouth_0"},
        {game::SelectCharacter::System, "Eye_0 Mayu_0 Mouth_0"},
        {game::SelectCharacter::Trader, "Eye_0 Mayu_0 Mouth_0"},
        {game::SelectCharacter::Girl, "Eye_1 Hoho_0"},
    };
    // The cases share one face, so the girl comes last: the speakers before her must find the
    // starting face. Her 10NN gives Eye_1 and Hoho_0 and hides mayu and mouth.
    for (const auto& c : cases) {
        gm->FaceChange(c.chara, "10NN");
        EXPECT_EQ(Face(), c.face) << static_cast<int>(c.chara);
    }
}

TEST_F(GirlStageTest, ArmPosesAndTheOverlayShowByIndex) {
    GameObject* arm0 = Obj("Girl/Face/Arm_0");
    GameObject* arm1 = Obj("Girl/Face/Arm_1");
    gm->ShowArm(1, true);
    EXPECT_TRUE(arm1->ActiveSelf());
    EXPECT_FALSE(arm0->ActiveSelf());
    gm->ShowArm(5, true);  // a pose her set does not have
    gm->ShowArm(0, true);
    gm->HideArms();
    EXPECT_FALSE(arm0->ActiveSelf() || arm1->ActiveSelf());
    gm->ShowEmo(true);
    EXPECT_TRUE(Obj("Girl/Face/Emo")->ActiveSelf());
    gm->ShowEmo(false);
    EXPECT_FALSE(Obj("Girl/Face/Emo")->ActiveSelf());
    EXPECT_EQ(Face(), "Eye_0 Mayu_0 Mouth_0") << "poses leave the face alone";
}

// --- The pick-up and the clear's bars --------------------------------------------------------

TEST_F(GirlStageTest, AReceivedItemArrivesSelectedInItsOwnCloseUpWithItsLine) {
    // The index counts every entry, "End" included, so the second item's text starts at 2 and not
    // at 1.
    AddTextEvent("Item", {"A knife.", "End", "A gear.", "End"});
    struct Case {
        const char* item;
        const char* closeup;  // "" for the item's own
        int line;
        const char* shown_closeup;
    };
    const Case cases[] = {
        {"item_knife_01", "", 0, "item_knife_01"},
        {"item_gear_01", "B", 2, "B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // A close-up is already open when the item arrives. The single entry expected in up_data
        // shows that Receive replaces it and does not stack a second one on top.
        gm->UpscreenShow("A", "upscreen");
        gm->Receive(c.item, "Item", c.line, c.closeup);
        EXPECT_TRUE(gm->Selected(c.item));
        EXPECT_EQ(gm->up_screen->up_data, std::vector<std::string>{c.shown_closeup})
            << "the open close-up gave way";
        EXPECT_EQ(Shown(), "Item:" + std::to_string(c.line));
        gm->UpscreenClose();
    }
}

TEST_F(GirlStageTest, AnOpenedLockSoundsThenShowsWhatItLockedWithTheCommonLine) {
    AddTextEvent("Common_01", {"Locked.", "End", "It opened.", "End"});
    gm->UpscreenShow("A", "upscreen");
    gm->StartRoutine(gm->ShowUnlocked("B"), "ShowUnlocked");
    // No frame has run since StartRoutine, so the sound and the blocker must come from the part of
    // the routine before its first wait.
    EXPECT_TRUE(Playing("unlock_01"));
    EXPECT_TRUE(gm->up_screen->blocker->ActiveSelf()) << "the screen is taken";
    // The two waits bracket the change: A is still open after 0.9 s and B has replaced it by 1.1
    // s.
    Seconds(0.9);
    EXPECT_EQ(gm->up_screen->up_data, std::vector<std::string>{"A"});
    Seconds(0.2);
    EXPECT_EQ(gm->up_screen->up_data, std::vector<std::string>{"B"}) << "opened afresh";
    EXPECT_EQ(Shown(), "Common_01:2");
}

TEST_F(GirlStageTest, AClearFadesBothBarsOutThenBringsTheBottomBarBackForItsText) {
    GameObject* top = gm->ui->tool->top.obj;
    GameObject* bottom = gm->ui->tool->bottom.obj;
    ASSERT_FLOAT_EQ(Alpha(top), 1);
    platform::RoutineHandle out = gm->StartRoutine(gm->ClearBarsOut(), "ClearBarsOut");
    EXPECT_TRUE(gm->btn->top_limiter && gm->btn->bottom_limiter);
    EXPECT_TRUE(gm->screen->blocker->ActiveSelf());
    EXPECT_TRUE(gm->up_screen->blocker->ActiveSelf());
    // The three waits bracket the length of the fade. At 0.75 s both bars are partly faded and in
    // step, at 1.45 s the routine still runs, and by 1.55 s it has ended.
    Seconds(0.75);
    EXPECT_GT(Alpha(top), 0.05f);
    EXPECT_LT(Alpha(top), 0.95f);
    EXPECT_NEAR(Alpha(bottom), Alpha(top), 0.05f);
    Seconds(0.7);
    EXPECT_TRUE(out.IsRunning());
    Seconds(0.1);
    EXPECT_FALSE(out.IsRunning());
    EXPECT_FLOAT_EQ(Alpha(top), 0);
    EXPECT_FLOAT_EQ(Alpha(bottom), 0);
    EXPECT_TRUE(gm->btn->bottom_limiter) << "locked until the bar is back";

    // This relies on the state ClearBarsOut left, with both bars at 0 and locked. Only the bottom
    // bar returns and is unlocked; the top one stays hidden and locked.
    gm->StartRoutine(gm->ClearBottomBarIn(), "ClearBottomBarIn");
    Frames(3);
    EXPECT_FLOAT_EQ(Alpha(bottom), 1);
    EXPECT_FLOAT_EQ(Alpha(top), 0);
    EXPECT_FALSE(gm->btn->bottom_limiter);
    EXPECT_TRUE(gm->btn->top_limiter);
    EXPECT_TRUE(gm->screen->blocker->ActiveSelf()) << "the scene stays blocked for the text";
}
