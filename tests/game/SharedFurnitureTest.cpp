// The shared world's furniture that only talks (the great tree, the cabin's window, table and
// rug, the bookshelf's books and bird, the cabinet's panel, the machine's face) answers a tap in
// every stage whose scene exists, with a line of its own rather than a remark for a tap that
// does nothing: players tap what they see in every chapter, not only in the first.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "game/FrameworkFixture.h"
#include "game/framework/GameManager.h"
#include "game/framework/ScreenManager.h"
#include "game/framework/UpscreenManager.h"

namespace {

using game::GameManager;

struct Furniture {
    const char* name;
    int location;         // shown in this location, or -1
    const char* closeup;  // or inside this close-up
};

constexpr Furniture FURNITURE[] = {
    {"Sc00_Tree", 0, nullptr},
    {"Sc01_Window", 1, nullptr},
    {"Sc01_Table", 1, nullptr},
    {"Sc01_Rug", 1, nullptr},
    {"Sc01_Up_Books", -1, "Sc01_BookShelf"},
    {"Sc01_Up_Bird", -1, "Sc01_BookShelf"},
    {"Sc01_Cabinet_Panel", -1, "Sc01_Cabinet"},
    {"Sc01_Up_Machine", -1, "Sc01_Machine"},
};

class SharedFurnitureTest : public framework_test::FrameworkFixture,
                            public testing::WithParamInterface<int> {};

TEST_P(SharedFurnitureTest, EveryPieceAnswersWithALineOfItsOwn) {
    const std::string scene = GameManager::StageSceneName(GetParam());
    if (!std::filesystem::exists(std::filesystem::path(ESCAPE_SOURCE_DIR) / "assets/scenes" /
                                 (scene + ".scene")))
        GTEST_SKIP() << scene << ".scene is not written yet";
    LoadSceneFileAs(scene + ".scene", scene);
    StepSeconds(5);
    GameManager* gm = GameManager::Instance();
    ASSERT_NE(gm, nullptr);
    // Past the opening: its text and close-up, and the first chapter's nudge out of the cabin.
    if (platform::GameObject* block = Obj("World/Location1/St01_Block")) block->SetActive(false);
    for (const Furniture& f : FURNITURE) {
        SCOPED_TRACE(f.name);
        gm->TextClose();
        gm->UpscreenClose();
        gm->ScreenActive(true);
        StepSeconds(0.2);
        if (f.closeup)
            gm->UpscreenShow(f.closeup, "upscreen");
        else
            gm->screen->ScreenMove(f.location);
        Step(2);
        auto spots = gm->TappableSpots();
        ASSERT_TRUE(std::any_of(spots.begin(), spots.end(), [&](platform::GameObject* o) {
            return o->Name() == f.name;
        })) << "a tap does not reach it, or nothing answers it";
        TapObject(f.name);
        StepSeconds(0.3);
        ASSERT_NE(gm->temp_text_deta, nullptr) << "no line";
        EXPECT_NE(gm->temp_text_deta->event_name, GameManager::REMARKS_EVENT);
    }
}

INSTANTIATE_TEST_SUITE_P(Stages, SharedFurnitureTest, testing::Range(1, 8),
                         [](const auto& info) { return "Stage" + std::to_string(info.param); });

}  // namespace
