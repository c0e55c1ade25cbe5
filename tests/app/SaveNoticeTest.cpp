// The player is told once a run that progress is at risk, by a small notice over the scene.
#include "app/SaveNotice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/Paths.h"
#include "platform/core/Settings.h"
#include "platform/scene/DrawList.h"
#include "platform/scene/UILabel.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using platform::StoreProblem;

// Each test points the app's store at a folder that is broken in its own way, installs the notice
// and looks at what the engine would draw.
class SaveNoticeTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Load("node \"UI Camera\" layer=ui { Camera kind=ui }\nnode Plain { }\n");
    }
    void TearDown() override {
        // The app's store is reached through a static call and outlives the test, so its listener
        // is taken away before the base class takes the engine down.
        platform::Settings::App().SetProblemListener(nullptr);
        EngineFixture::TearDown();
    }

    // A data folder of its own for the app's store.
    fs::path DataDir(const char* name) {
        fs::path dir = scratch_.Path() / name;
        fs::create_directories(dir);
        return dir;
    }

    // Answers an empty string when there is no notice, so a missing one fails the comparison and
    // not the process.
    std::string Heading() {
        platform::GameObject* heading = Obj(std::string(app::SaveNotice::OBJECT_NAME) + "/Heading");
        if (!heading) return "";
        return heading->GetComponent<platform::UILabel>()->text;
    }
    // Looks in the built draw list for the notice's frame, since an object may exist and still not
    // be drawn.
    bool FrameDrawn() {
        const platform::DrawList frame = platform::DrawList::Build(*engine);
        for (const auto& c : frame.Commands())
            if (c.sprite == "notice_frame") return true;
        return false;
    }

    testing_support::TempDir scratch_{"escape-save-notice"};
};

TEST_F(SaveNoticeTest, AStoreThatCannotBeWrittenIsToldOnceAndTheNoticeGoes) {
    fs::path dir = DataDir("unwritable");
    // A folder in the file's place stops the store from opening even for a user whom file
    // permissions would not hold back.
    fs::create_directories(dir / "settings.db");  // nothing can be written where the file goes
    platform::Paths::SetDataDir(dir);
    app::SaveNotice::Install(*engine);  // the store is opened, and cannot be
    EXPECT_FALSE(platform::Settings::App().SetInt("ending", 1));
    Frames(1);
    EXPECT_EQ(Heading(), app::SaveNotice::Texts(StoreProblem::CannotSave).first);
    EXPECT_TRUE(FrameDrawn());
    engine->LoadScene("Plain");  // it stays over the next scene
    Frames(2);
    EXPECT_TRUE(FrameDrawn());
    EXPECT_EQ(engine->HitTest2D({540, 150}), nullptr) << "the notice takes no taps";

    // Half a second past the showing time, so the notice has to be gone.
    Seconds(app::SaveNotice::SHOW_SECONDS + 0.5);
    EXPECT_FALSE(FrameDrawn());
    // A second failed write, which must not bring the notice back.
    EXPECT_FALSE(platform::Settings::App().SetString("hash", "x"));
    Frames(5);
    EXPECT_EQ(Obj(app::SaveNotice::OBJECT_NAME), nullptr) << "one notice a run";
}

// The problem arises at the first write, before anything listens, so it has to be kept until
// Install.
TEST_F(SaveNoticeTest, ADamagedStoreSetAsideBeforeTheGameListensIsStillTold) {
    // The inner block closes the stream, so the bad content is on disk before the store opens it.
    fs::path dir = DataDir("damaged");
    { std::ofstream(dir / "settings.db") << "not a database"; }
    platform::Paths::SetDataDir(dir);
    EXPECT_TRUE(platform::Settings::App().SetInt("ending", 1)) << "written to the new store";
    app::SaveNotice::Install(*engine);
    Frames(1);
    EXPECT_EQ(Heading(), app::SaveNotice::Texts(StoreProblem::Recovered).first);
    EXPECT_TRUE(FrameDrawn());
}

}  // namespace
