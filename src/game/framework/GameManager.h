// The scene controller: every scene has exactly one component derived from GameManager (the
// stage controllers Manager00..Manager07 and the shell scenes' controllers), reached by every
// other component through the class-wide Instance().
//
// It owns the scene's framework parts (UI parts through `ui`, the button handler `btn`, the
// location and close-up controllers `screen` and `up_screen`, the inventory `item`, the text
// events `stage_text`), turns each frame's tap into a call of the virtual Gimmic (the UI layer's
// 2D test first, then the main camera's ray into the world), and offers the operations stage
// code calls by name. Derived classes supply the stage's reactions by overriding the seven
// virtual operations, calling the base operation first.
//
// Input is locked by blocker objects with colliders in front of the locations and close-ups
// (screen.blocker, up_screen.blocker) rather than by flags, plus the short tap limiter
// `gimmic_limiter` (0.05 s after each handled world tap).
//
// The operations are spread over several files by concern: GameManager.cpp (lifecycle, taps,
// event mode, scene moves, ads), GameManagerLocation.cpp (locations and close-ups),
// GameManagerItem.cpp (inventory), GameManagerText.cpp (dialogue), GameManagerPanels.cpp (menu,
// hints, stage clear) and GameManagerShared.cpp (the world shared by all stages).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdResults.h"
#include "game/framework/TextEvent.h"
#include "platform/core/Routine.h"
#include "platform/scene/Component.h"
#include "platform/scene/Reflection.h"

namespace game {

class UIManager;
class BtnManager;
class ScreenManager;
class UpscreenManager;
class ItemManager;
class UI_Fade;

class GameManager : public platform::Component {
    ESCAPE_COMPONENT(GameManager)
public:
    // Seconds the base tap handling rests after each handled world tap.
    static constexpr double GIMMIC_LIMIT_SECONDS = 0.05;

    // The scene's controller, or nullptr while no scene with one is loaded.
    static GameManager* Instance();

    ~GameManager() override;

    UIManager* ui = nullptr;
    BtnManager* btn = nullptr;
    ScreenManager* screen = nullptr;       // may be absent outside the stage scenes
    UpscreenManager* up_screen = nullptr;  // may be absent outside the stage scenes
    ItemManager* item = nullptr;
    std::vector<const TextEvent*> stage_text;
    int start_location = 0;
    std::string hint_dl;
    std::string answer_dl;
    std::string hint2_dl;
    int stage_num = 0;
    const TextEvent* temp_text_deta = nullptr;
    int text_pointer = 0;
    bool gimmic_limiter = false;
    bool ads_limiter = false;
    int intro_flg = 0;
    int clear_flg = 0;
    platform::GameObject* main_camera = nullptr;
    platform::GameObject* ui_camera = nullptr;
    platform::GameObject* up_camera = nullptr;

    // Engine hooks: creation runs StageAwake, the scene's start runs StageStart, every frame
    // the tap dispatch and StageUpdate.
    void Awake() override;
    void Start() override;
    void EarlyUpdate() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

    // --- The virtual operations, in the order of their slots
    virtual void StageAwake();
    virtual platform::Routine StageStart();
    virtual void StageUpdate() {}
    virtual void LocationEvent(int screen_num);
    virtual void Gimmic(platform::GameObject* obj3d, platform::GameObject* obj2d);
    virtual void TapBtnAction();
    virtual void BackBtnAction();

    // The frame's tap: the 2D hit on the UI layer, else the world's ray (called by EarlyUpdate).
    void DispatchTap(platform::Vec2 screen_point);

    // --- Controller
    platform::Routine GimmicLimiter();
    void EventMode(bool enabled);
    void ScreenActive(bool enable);
    // Locks every button, hides the ads, runs `fade` (may be empty) and loads the scene that
    // `scene_name` stands for.
    platform::Routine SceneMove(std::string scene_name, platform::Routine fade);
    // False, with the error in the log, when the scene a move stands for has no scene file.
    bool SceneMoveTargetExists(const std::string& scene_name) const;
    void Next_Retry(std::string mode);
    // The scene a move name stands for ("Next" in stage 3: "Stage04"), empty for none.
    std::string SceneOfMove(const std::string& scene_name) const;
    // The scene name of stage n: "Stage" and n in two digits.
    static std::string StageSceneName(int n);
    // The stage number of a scene name ("Stage03" gives 3), -1 for a scene that is not a stage.
    static int StageNumberOf(const std::string& scene_name);

    // --- Ads
    void InterstitialCall();
    // The interstitial's result listener. It touches nothing of the controller, since the
    // result arrives while the next scene loads, after this controller is gone.
    static void InterstitialHandler(platform::Component* sender, ads::INTERSTITIAL_RESULT result);
    static void Interstitialng();
    static void Interstitiaclose();
    void AdsBanner(bool show);
    void AdsUpBanner(bool show);
    void AdsRectangle(bool show);
    void AdsHint(bool show);
    platform::Routine AdsInit();

    // --- Locations and close-ups
    void LocationMove(std::string move);
    platform::Routine LocationFade(int move, float time, bool bgs);
    // Where a move button leads from location `from` ("left", "right", "center"), or -1.
    static int MoveTarget(int from, const std::string& move);
    // The ambient loop of a location, or empty for none.
    static std::string LocationAmbience(int location);
    void UpscreenShow(std::string upscreen_name, std::string situation);
    void UpscreenChange(std::string upscreen_name, std::string situation);
    void UpscreenBack();
    void UpscreenClose();
    void UpscreenSituation(std::string situation);

    // --- Items
    void ItemGet(std::string item_name, bool use);
    void ItemSelect(int item_num);
    void ItemUse(std::string item_name);

    // --- Dialogue
    void TextShow(std::string text_name, int text_num);
    platform::Routine TextRun(const TextEvent* text_event, int text_num, std::string mode);
    // The tap button: completes the line being written, or starts the next one, which then is
    // StartedLine().
    void TextChange();
    void TextClose();
    void CommonText(std::string obj_name);
    void TextCharacter(SelectCharacter select_chara, SelectSituation select_situ);
    // The event of `stage_text` with that name, or nullptr.
    const TextEvent* FindTextEvent(const std::string& text_name) const;
    // The line the last press of the tap button started, with its gimmick code: what
    // TapBtnAction reacts to. Empty when that press only completed a line, and after TextShow
    // or TextClose.
    const TextLineEvent& StartedLine() const { return started_line_; }

    // --- Menu, hints, clear
    void MenuShow();
    void MenuClose();
    void HintMenuShow();
    void HintMenuClose();
    void HintTabChange(int tab_num);
    platform::Routine HintTextInit(int num);
    platform::Routine StageClear();
    platform::Routine ShowJoint();

    // --- The world shared by all stages
    void CommonGimmic(std::string obj_name);
    void InitStage();
    platform::Routine SketchBookPage(int num);
    platform::Routine ToolLock();
    void Sc01_Drawer_Open(bool open, bool sound);
    void Sc01_Box_Open(bool open, bool sound);
    void Sc01_ShelfDoor_OpenLeft(bool open, bool sound);
    void Sc01_ShelfDoor_OpenRight(bool open, bool sound);
    void Sc01_Toolbox_Open(bool open, bool sound);
    void Sc03_Drawer_Open(bool open, bool sound);
    void Sc03_Pull_Open(bool open, bool sound);
    void Sc03_Box_Open(bool open, bool sound);
    void Sc03_Furnace_Open(bool open, bool sound);

    // True while a close-up is open.
    bool UpscreenOpen() const;

protected:
    // Sets an open/close pair: element 0 (open picture) active = open, element 1 = !open.
    static void SetPair(const std::vector<platform::GameObject*>& pair, bool open);
    void PlaySound(const std::string& item_name);
    static void SetActive(platform::GameObject* obj, bool active);
    // The UI_Fade of a toolbar bar, set to alpha `alpha` at once; nullptr when the bar has none.
    // Safe in the creation hook (StageAwake), before the fade's own creation hook has run.
    UI_Fade* TakeBarFade(platform::GameObject* bar, float alpha);
    // The opening of every stage's start: the black cover fades out over 2 s, then both toolbar
    // bars are shown and fade in over 1 s (the fades as taken by TakeBarFade; either may be
    // absent).
    platform::Routine RevealStage(UI_Fade* top_bar, UI_Fade* bottom_bar);
    // The shared passages into and inside the cave: a move with the long move sound.
    void MoveThroughTheCave(int location);

private:
    static inline GameManager* instance_ = nullptr;
    uint64_t text_run_serial_ = 0;  // raised by every TextRun: the newest one finishes the line
    TextLineEvent started_line_;
};

}  // namespace game
