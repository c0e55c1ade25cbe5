/*
 * Builds the stage the framework tests play on and takes it down again. SetUp gives a test its own
 * data folder and the services, LoadStage or LoadSceneFileAs then puts a scene into the engine,
 * and LoadStage also steps frames until ProbeManager has finished its start. From there the tests
 * act through Gm() and read what the controller recorded. AddTextEvent keeps the events in the
 * fixture and gives the current controller plain pointers to them, so it has to be called after
 * the scene is loaded.
 */
#include "game/FrameworkFixture.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "game/framework/TextLine.h"
#include "game/framework/UIManager.h"
#include "game/framework/UI_Fade.h"
#include "game/framework/UI_Text.h"
#include "game/framework/UI_Toolbar.h"
#include "platform/core/Paths.h"
#include "platform/core/Settings.h"
#include "platform/services/AudioKit.h"
#include "platform/services/WebClient.h"

namespace framework_test {

// Lets scene text name ProbeManager as a component. The body is empty because no scene sets the
// recording fields; the tests read them directly.
ESCAPE_REGISTER_COMPONENT(ProbeManager, game::GameManager) {}

// Runs the base start to its end, then a fade of a tenth of a second, then shows the bars and
// opens the world to taps. started is set last because LoadStage polls it: set any earlier, a test
// could tap while the scene is still covered.
platform::Routine ProbeManager::StageStart() {
    co_await GameManager::StageStart();
    if (ui && ui->top_fade) co_await ui->top_fade->FadeOut(0.1f, 1);
    if (ui && ui->tool) {
        SetActive(ui->tool->top.obj, true);
        SetActive(ui->tool->bottom.obj, true);
        ui->tool->ChangeBtnMode("move");
    }
    ScreenActive(true);
    started = true;
}

// Positions in the lists carry meaning. The index in settings is the location number, and each
// open/closed pair has the open picture at 0 and the closed one at 1, which the tests read by
// index. The name A stands both in location 0 and among the close-ups, so a tap on the first can
// open the second. The text ends at top level, so more nodes can be appended to it.
const char* const STAGE_WORLD = R"SCN(
node "Main Camera" pos=(0, 0, -10) { Camera kind=main }
node Manager {
    ProbeManager ui=@UI btn=@UI screen=@World up_screen=@Upscreen item=@Manager start_location=0
    ItemManager
        item_box=[@UI/Toolbar/Top/ItemBox00, @UI/Toolbar/Top/ItemBox01, @UI/Toolbar/Top/ItemBox02,
                  @UI/Toolbar/Top/ItemBox03, @UI/Toolbar/Top/ItemBox04, @UI/Toolbar/Top/ItemBox05]
        item_setting={ data=[ {sprite_name="item_knife_01" text="A knife."},
                              {sprite_name="item_gear_01" text="A gear."} ] }
}
node World {
    ScreenManager blocker=@World/Blocker sc00_ship=@World/L0/Ship sc06_bigstone=@World/L0/BigStone
        settings=[ {obj=@World/L0 name="Zero"}, {obj=@World/L1 name="One"}, {obj=@World/L2 name="Two"},
                   {obj=@World/L3 name="Three"}, {obj=@World/L4 name="Four"}, {obj=@World/L5 name="Five"},
                   {obj=@World/L6 name="Six"}, {obj=@World/L7 name="Seven"} ]
    node L0 pos=(0, 0, 0) {
        node Thing pos=(0, 0, -0.1) { BoxCollider size=(2, 2, 0.1) }
        node A pos=(-3, 3, -0.1) { BoxCollider size=(1, 1, 0.1) }
        node Sc01_Drawer_Close pos=(3, 3, -0.1) { BoxCollider size=(1, 1, 0.1) }
        node UnderMenu pos=(-4.7, 9.02, -0.1) { BoxCollider size=(1, 1, 0.1) }
        node Ship active=false { }
        node BigStone active=false { }
    }
    node L1 pos=(20, 0, 0) { }
    node L2 pos=(40, 0, 0) { }
    node L3 pos=(60, 0, 0) { }
    node L4 pos=(80, 0, 0) { }
    node L5 pos=(100, 0, 0) { }
    node L6 pos=(120, 0, 0) { }
    node L7 pos=(140, 0, 0) { }
    node Blocker active=false pos=(0, 0, -1) { BoxCollider size=(10.8, 19.2, 0.1) }
}
node Upscreen layer=closeup {
    UpscreenManager blocker=@Upscreen/Blocker
        sc01_drawer_open=[@Upscreen/Common/Sc01_Drawer/Open, @Upscreen/Common/Sc01_Drawer/Closed]
        sc01_right_open=[@Upscreen/Common/Sc01_Shelf/Open, @Upscreen/Common/Sc01_Shelf/Closed]
        sc01_toolbox_open=[@Upscreen/Common/Sc01_Toolbox/Open, @Upscreen/Common/Sc01_Toolbox/Closed]
        sc03_box_open=[@Upscreen/Common/Sc03_Box/Open, @Upscreen/Common/Sc03_Box/Closed]
        sc01_sketchbook=[@Upscreen/Common/Sc01_Book/P0, @Upscreen/Common/Sc01_Book/P1, @Upscreen/Common/Sc01_Book/P2]
        sc01_page=[@Upscreen/Common/Sc01_Book/T0, @Upscreen/Common/Sc01_Book/T1]
        sc01_box_unlock=@Upscreen/Common/Sc01_Book/Unlock sc05_hole=@Upscreen/Common/Sc01_Book/Hole
        sc03_button=[@Upscreen/Common/Sc01_Book/Button0, @Upscreen/Common/Sc01_Book/Button1]
    node A pos=(200, 0, -5) { node Up_A pos=(2, 2, -0.1) { BoxCollider size=(1, 1, 0.1) } }
    node B pos=(210, 0, -5) { }
    node item_knife_01 pos=(220, 0, -5) { }
    node item_gear_01 pos=(230, 0, -5) { }
    node TextUp pos=(240, 0, -5) { }
    node Sc01_ShelfLock pos=(250, 0, -5) { }
    node Sc01_Lock pos=(260, 0, -5) { }
    node Sc03_Lock pos=(270, 0, -5) { }
    node Common {
        node Sc01_Drawer pos=(300, 0, -5) { node Open active=false { } node Closed { } }
        node Sc01_Shelf pos=(310, 0, -5) { node Open active=false { } node Closed { } }
        node Sc01_Toolbox pos=(320, 0, -5) { node Open active=false { } node Closed { } }
        node Sc03_Box pos=(330, 0, -5) { node Open active=false { } node Closed { } }
        node Sc01_Book pos=(340, 0, -5) {
            node P0 { } node P1 active=false { } node P2 active=false { }
            node T0 active=false { } node T1 active=false { }
            node Unlock { } node Hole { } node Button0 { } node Button1 { }
        }
    }
    node Blocker active=false pos=(0, 0, -6) { BoxCollider size=(10.8, 19.2, 0.1) }
}
include "fragments/stage_ui.frag"
)SCN";

// The old data folder is noted before it is replaced, so TearDown can put it back, and the new one
// is in place before the services start.
void FrameworkFixture::SetUp() {
    AdsFixture::SetUp();
    saved_data_dir_ = platform::Paths::DataDir();
    // Process id and test name keep tests running side by side apart. The name of a parameterised
    // test contains a slash, so the path can be nested, which create_directories copes with.
    data_dir = std::filesystem::temp_directory_path() /
               ("escape-framework-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(data_dir);
    std::filesystem::create_directories(data_dir);
    platform::Paths::SetDataDir(data_dir);
    StartServices();
}

// A failed ASSERT returns from this function only. The poll is hooked to the engine's frames, so
// the web client advances as the test steps.
void FrameworkFixture::StartServices() {
    ConfigureNetwork();
    std::string error;
    ASSERT_TRUE(engine->Audio().LoadCatalogue(
        std::filesystem::path(ESCAPE_SOURCE_DIR) / "assets/audio/catalogue.txt",
        platform::AudioKit::DefaultSoundDir(), &error))
        << error;
    engine->AddFrameHook([](double) { platform::WebClient::App().Poll(); });
}

// The settings are closed before the data folder is switched back and deleted. The error_code form
// of remove_all does not throw, so a leftover file cannot fail a test that passed.
void FrameworkFixture::TearDown() {
    AdsFixture::TearDown();
    platform::Settings::App().Close();
    platform::Paths::SetDataDir(saved_data_dir_);
    std::error_code ec;
    std::filesystem::remove_all(data_dir, ec);
}

// extra is scene text put after the fixture's own nodes. A second call within one test replaces
// the scene and its controller, so pointers taken before it are no longer valid.
void FrameworkFixture::LoadStage(const std::string& scene_name, const std::string& extra) {
    Load(std::string(STAGE_WORLD) + extra, scene_name);
    ASSERT_TRUE(StepUntil([this] { return Gm() && Gm()->started; }, 5))
        << "the stage did not start";
}

// Does not wait for the stage to start, so the caller steps the frames itself. A file that cannot
// be opened reads as empty text and is caught before Load.
void FrameworkFixture::LoadSceneFileAs(const std::string& file, const std::string& scene_name) {
    std::ifstream in(std::filesystem::path(ESCAPE_SOURCE_DIR) / "assets/scenes" / file);
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_FALSE(text.str().empty()) << file;
    Load(text.str(), scene_name);
}

// The base handling goes first, so both records show the state the tap led to. They grow together:
// entry i of each vector belongs to the same tap.
void ProbeManager::TapBtnAction() {
    GameManager::TapBtnAction();
    ++tap_actions;
    started_lines.push_back(StartedLine());
    shown_gimmics.push_back(ui && ui->text ? ui->text->text_gimmic : "");
}

// Null when no scene has a controller and also when the controller is of another class, as in
// Stage00, where the tests use GameManager::Instance() instead.
ProbeManager* FrameworkFixture::Gm() const {
    return dynamic_cast<ProbeManager*>(game::GameManager::Instance());
}

// The text "End" is a marker, not a line to show: {"One.", "Two.", "End"} gives two System lines
// at 0 and 1 and an end entry at 2.
void FrameworkFixture::AddTextEvent(const std::string& name,
                                    std::vector<std::string> lines_and_ends) {
    auto event = std::make_unique<game::TextEvent>();
    event->event_name = name;
    for (const std::string& text : lines_and_ends) {
        game::TextParameter p;
        if (text == "End") {
            p.character = game::SelectCharacter::End;
        } else {
            p.character = game::SelectCharacter::System;
            p.situation = game::SelectSituation::TextOnly;
            p.text = text;
        }
        event->parameters.push_back(p);
    }
    game::PrepareEvent(*event);
    if (game::GameManager* gm = game::GameManager::Instance())
        gm->stage_text.push_back(event.get());
    // Moving the unique_ptr leaves the event itself where it is, so the pointer just given to the
    // controller stays good, also when the vector grows.
    events.push_back(std::move(event));
}

}  // namespace framework_test
