// A stage scene for the framework's tests: the real shared stage UI (fragments/stage_ui.frag)
// with a small world of eight locations and a few close-ups, driven by ProbeManager, a stage
// controller that records what reaches its virtual operations and starts in a fraction of a
// second. The demo ad network answers per frame (AdsFixture), the stored settings live in a
// temporary folder, and the audio kit knows the game's catalogue.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ads/AdsFixture.h"
#include "game/framework/GameManager.h"
#include "platform/core/Routine.h"

namespace framework_test {

class ProbeManager : public game::GameManager {
    ESCAPE_COMPONENT(ProbeManager)
public:
    struct Tap {
        std::string obj3d, obj2d;
        friend bool operator==(const Tap&, const Tap&) = default;
    };
    std::vector<Tap> taps;
    std::vector<int> arrivals;
    int updates = 0;
    int tap_actions = 0;
    // At each TapBtnAction: the line the tap started, and the label's gimmick code then.
    std::vector<game::TextLineEvent> started_lines;
    std::vector<std::string> shown_gimmics;
    int back_actions = 0;
    bool started = false;

    platform::Routine StageStart() override;
    void StageUpdate() override { ++updates; }
    void LocationEvent(int screen_num) override {
        GameManager::LocationEvent(screen_num);
        arrivals.push_back(screen_num);
    }
    void Gimmic(platform::GameObject* obj3d, platform::GameObject* obj2d) override {
        taps.push_back({obj3d ? obj3d->Name() : "", obj2d ? obj2d->Name() : ""});
        GameManager::Gimmic(obj3d, obj2d);
    }
    void TapBtnAction() override;
    void BackBtnAction() override {
        GameManager::BackBtnAction();
        ++back_actions;
    }
};

// The world of the fixture scene. Locations sit 20 units apart on x (location 0 in the centre),
// close-ups are parked at x 100 and above, at z -5, in front of the location blocker (z -1)
// and behind the close-up blocker (z -6).
extern const char* const STAGE_WORLD;

class FrameworkFixture : public ads_test::AdsFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads the fixture stage under the scene name `scene_name` and runs its start.
    void LoadStage(const std::string& scene_name = "Stage01", const std::string& extra = "");
    // Loads the real scene file `file` (under assets/scenes) under the scene name `scene_name`.
    void LoadSceneFileAs(const std::string& file, const std::string& scene_name);
    ProbeManager* Gm() const;
    template <class T>
    T* Part(const std::string& node) {
        platform::GameObject* o = Obj(node);
        return o ? o->GetComponent<T>() : nullptr;
    }
    void Tap(const std::string& name) { TapObject(name); }
    // Text events made in code, owned by the fixture (stage code finds them by name), their
    // lines prepared as the loader prepares them (tags added later need game::PrepareEvent).
    void AddTextEvent(const std::string& name, std::vector<std::string> lines_and_ends);
    std::vector<std::string> Log() { return LogLines(); }
    // What the stages need of the fixture's engine, set up again for a new one: the ad network,
    // the sound catalogue and the web client's poll each frame.
    void StartServices();

    std::filesystem::path data_dir;
    std::vector<std::unique_ptr<game::TextEvent>> events;

private:
    std::filesystem::path saved_data_dir_;
};

}  // namespace framework_test
