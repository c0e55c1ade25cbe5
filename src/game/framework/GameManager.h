// The scene controller: every scene has exactly one component derived from GameManager (the
// stage controllers Manager00..Manager07 and the shell scenes' controllers), reached by every
// other component through the class-wide Instance().
//
// It owns the scene's framework parts (UI parts through `ui`, the button handler `btn`, the
// location and close-up controllers `screen` and `up_screen`, the inventory `item`, the text
// events `stage_text`), turns each frame's tap into a call of the virtual Gimmic (the UI layer's
// 2D test first, then the main camera's ray into the world), and offers the operations stage
// code calls by name. Derived classes supply the stage's reactions by overriding the seven
// virtual operations, calling the base operation first. A stage's start is the one StageStart
// runs for every stage, given the stage's Opening(); its taps and its lines' gimmick codes are
// tables of rows (GimmickTable.h), as the shared world's gimmicks are.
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
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ads/AdResults.h"
#include "game/framework/GimmickTable.h"
#include "game/framework/TextEvent.h"
#include "game/framework/UI_History.h"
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

// What one stage's start adds to the start every stage shares (GameManager::StageStart).
struct StageOpening {
    std::vector<std::string> start_items;  // given silently (unselected, no sound) before music
    std::string music = "stage";           // empty: no music
    std::string ambience;                  // an ambient loop started with the music, or none
    bool banner = true;                    // ask for the banner once the bars are in
    std::string closeup;                   // opened with the close-up sound before the text
    std::string text;  // the opening text event, from text_line; empty: none, and the move
                       // buttons are shown at once instead
    int text_line = 0;
};

class GameManager : public platform::Component {
    ESCAPE_COMPONENT(GameManager)
public:
    // Seconds the base tap handling rests after each handled world tap.
    static constexpr double GIMMIC_LIMIT_SECONDS = 0.05;

    // The scene's controller, or nullptr while no scene with one is loaded.
    static GameManager* Instance();

    ~GameManager() override;

    ESCAPE_FIELD(UIManager*, ui);
    ESCAPE_FIELD(BtnManager*, btn);
    ESCAPE_FIELD(ScreenManager*, screen);       // may be absent outside the stage scenes
    ESCAPE_FIELD(UpscreenManager*, up_screen);  // may be absent outside the stage scenes
    ESCAPE_FIELD(ItemManager*, item);
    ESCAPE_FIELD(std::vector<const TextEvent*>, stage_text);
    ESCAPE_FIELD(int, start_location);
    std::string hint_dl;
    std::string answer_dl;
    std::string hint2_dl;
    int stage_num = 0;
    const TextEvent* temp_text_deta = nullptr;
    int text_pointer = 0;
    bool gimmic_limiter = false;
    ESCAPE_FIELD(bool, ads_limiter);
    int intro_flg = 0;
    int clear_flg = 0;
    ESCAPE_FIELD(platform::GameObject*, main_camera);
    ESCAPE_FIELD(platform::GameObject*, ui_camera);
    ESCAPE_FIELD(platform::GameObject*, up_camera);

    // Engine hooks: creation runs StageAwake, the scene's start runs StageStart, every frame
    // the tap dispatch and StageUpdate.
    void Awake() override;
    void Start() override;
    void EarlyUpdate() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

    // --- The virtual operations, in the order of their slots
    // Stage number from the scene name, black cover on; a stage's toolbar bars transparent.
    virtual void StageAwake();
    // The start of a stage scene, the same for every stage but for its Opening():
    //   1. StartBase: framework parts reset, start location, hint texts, stage gating
    //   2. GiveStartItems: items carried in from an earlier stage or handed over at the start
    //   3. music and ambience
    //   4. RevealStage: the black cover fades out over 2 s, then the bars are shown and fade in
    //      over 1 s
    //   5. the banner; both blockers cleared
    //   6. the opening close-up (with its sound) and text, or the move buttons without a text
    //   7. StageOpened
    // A scene without an Opening() runs StartBase alone. The title, select, opening, result and
    // ending scenes replace StageStart altogether: their own resets of the framework parts,
    // Uncover and (in the creation hook) TakeBarFades.
    virtual platform::Routine StageStart();
    virtual void StageUpdate() {}
    virtual void LocationEvent(int screen_num);
    virtual void Gimmic(platform::GameObject* obj3d, platform::GameObject* obj2d);
    virtual void TapBtnAction();
    virtual void BackBtnAction();

    // The frame's tap: the 2D hit on the UI layer, else the world's ray (called by EarlyUpdate).
    void DispatchTap(platform::Vec2 screen_point);

    // --- The start of a stage
    // How this scene starts as a stage; none (the default) for a scene that is no stage.
    virtual std::optional<StageOpening> Opening() const { return std::nullopt; }
    // The base start routine (step 1 of StageStart); the black cover and the location blocker
    // stay on after it.
    platform::Routine StartBase();
    // Step 2 of StageStart: gives the opening's start_items silently. A stage that restores
    // what stored keys say was carried in adds that here.
    virtual void GiveStartItems();
    // Step 7 of StageStart, after the opening text has started.
    virtual void StageOpened() {}
    // The black cover (ui.top_fade) fades from alpha 1 to 0 over `seconds`.
    platform::Routine Uncover(float seconds);

    // --- Dialogue lines
    // The gimmick code of the line the tap button has just started; empty for none, and for a
    // tap that only completed a line still being written.
    std::string TextGimmic() const;
    // The line now shown, or nullptr.
    const TextParameter* TextLine() const;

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
    // True while the inventory's selection is that item (for use or for its close-up).
    bool Selected(std::string_view item_name) const;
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

    // --- Ending a text and leaving a close-up (GameManagerComfort.cpp)
    // Seconds a back press is ignored after the press that ended a text in a close-up: the back
    // button appears where the tap button was, and a double tap is not a wish to leave.
    static constexpr double BACK_GUARD_SECONDS = 0.4;
    // True while the last line of a passage is fully shown: the tap button then ends the text.
    bool TextAtEnd() const { return text_at_end_; }
    // The tap button on the last line. Over a close-up that stays (any but "TextUp", while the
    // stage does not hold the top bar locked for a sequence of its own), only the text closes
    // and the back button takes the tap button's place; BackBtnAction runs once when the player
    // then leaves with it. Elsewhere the press is the back press of old: UpscreenBack, then
    // BackBtnAction, at once.
    void EndText();
    // True when a text just ended over the close-up still shown (BACK_GUARD_SECONDS).
    bool BackGuarded() const;
    // Whether ending a text now leaves the player in the close-up shown.
    bool KeepsCloseUpAfterText() const;

    // --- Reading (GameManagerComfort.cpp)
    // The lines this stage has shown, in order, with their speakers (the menu's history).
    const std::vector<HistoryLine>& History() const { return history_; }
    void HistoryShow();
    void HistoryClose();
    // Whether the player has read on from line `line` of `event`, in this run or an earlier one
    // (kept in the settings store per scene and event).
    bool LineRead(const TextEvent* event, int line) const;
    void MarkRead(const TextEvent* event, int line);
    // Fast-forward is held: Control, a press held on the tap button, or the setting
    // "text.fast_forward" = "held" (automation). While it is, each frame a line already read is
    // finished or read on, or its text ended, as the tap button would, so every line's gimmick
    // code still acts; it stops at a line not yet read.
    static constexpr double FAST_FORWARD_PRESS = 0.4;  // seconds a press on the tap button is held
    bool FastForwardHeld() const;
    void FastForwardStep();

    // --- Tappable spots and remarks (GameManagerComfort.cpp)
    static constexpr double SPOT_SECONDS = 1.6;
    // The remarks' event and the first line of each kind (three passages of "no use", two of
    // "later"), each passage one line.
    static constexpr const char* REMARKS_EVENT = "Remarks";
    static constexpr int REMARK_NO_USE = 0;
    static constexpr int REMARK_LATER = 6;
    // The objects a tap would reach now (the hit test of a tap at points of their colliders)
    // that something answers: a close-up of their name, a shared row, a row of the stage, a tap
    // trigger of their own.
    std::vector<platform::GameObject*> TappableSpots() const;
    bool AnswersTap(const platform::GameObject& obj) const;
    // Whether the stage's own gimmick table acts for `name` now (stage controllers with a table
    // override it).
    virtual bool StageAnswers(std::string_view /*name*/) const { return false; }
    // Outlines the tappable spots for SPOT_SECONDS (nothing when the player turned them off).
    void ShowSpots();
    // After the stage has handled a world tap on something that nothing answered (AnswersTap,
    // asked before the tap): with an item in hand, or on something that does nothing until a
    // later stage, a short remark (the text event "Common/Remarks") instead of silence.
    void TapFeedback(platform::GameObject* obj3d);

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

    // Conditions of gimmick rows: the stage number within a range (both ends included), an
    // item selected.
    static std::function<bool(const GameManager&)> UpToStage(int last);
    static std::function<bool(const GameManager&)> FromStage(int first);
    static std::function<bool(const GameManager&)> ItemSelected(std::string item_name);
    // Effects of gimmick rows: a text event shown from a line (TextShow); the same over a
    // close-up opened first with the close-up sound (UpscreenShow).
    static std::function<void(GameManager&)> ShowLine(std::string text_name, int text_num);
    static std::function<void(GameManager&)> ShowCloseUpLine(std::string upscreen_name,
                                                             std::string text_name, int text_num);

protected:
    // Sets an open/close pair: element 0 (open picture) active = open, element 1 = !open.
    static void SetPair(const std::vector<platform::GameObject*>& pair, bool open);
    void PlaySound(const std::string& item_name);
    static void SetActive(platform::GameObject* obj, bool active);
    static void SetCollider(platform::GameObject* obj, bool enabled);
    // Takes the UI_Fade of the top and bottom toolbar bars into top_fade and bottom_fade and
    // sets both to alpha 0 at once. Safe in the creation hook, before the fades' own.
    void TakeBarFades();
    // Step 4 of StageStart.
    platform::Routine RevealStage();
    // The shared passages into and inside the cave: a move with the long move sound.
    void MoveThroughTheCave(int location);
    // Sets a step flag from `from` to `to` when it holds `from`: "if intro_flg is 3, set it to
    // 4 and ..." reads `if (Advance(intro_flg, 3, 4)) ...`.
    static bool Advance(int& flag, int from, int to);

    // The fades of the top and bottom toolbar bars (ui.top_fade is the black cover).
    UI_Fade* top_fade = nullptr;
    UI_Fade* bottom_fade = nullptr;

private:
    static inline GameManager* instance_ = nullptr;
    uint64_t text_run_serial_ = 0;  // raised by every TextRun: the newest one finishes the line
    bool text_at_end_ = false;      // the last line of a passage is fully shown
    std::vector<HistoryLine> history_;
    mutable std::map<std::string, std::vector<bool>> read_lines_;  // by event name, loaded once
    std::vector<platform::GameObject*> spot_marks_;                // the outlines shown
    platform::RoutineHandle spot_routine_;
    double ff_held_since_ = -1;  // game time the press on the tap button began, or -1
    platform::Routine FadeSpots();
    void RecordLine(const TextParameter& line);
    void ShowRemark(int line);
    double back_guard_until_ = -1;  // game time until which BtnBack is ignored
    TextLineEvent started_line_;

    // The shared world's gimmick table, by object name and stage number.
    static const GimmickTable<GameManager>& SharedGimmicks();
};

}  // namespace game
