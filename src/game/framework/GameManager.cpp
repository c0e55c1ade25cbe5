/*
 * Takes a scene from its black start into play, then routes the player's taps. Awake reads the
 * stage number and prepares the bars; Start runs StageStart, which sets up the managers and, for a
 * scene with an Opening(), gives the items, uncovers the view and shows the first text. From then
 * on EarlyUpdate passes presses to DispatchTap and Gimmic, which open close-ups and run the
 * stage's or the shared reaction. SceneMove locks the buttons, waits for the fade and loads the
 * next scene. The helpers ui, item, screen, up_screen and btn may be null and are tested before
 * use.
 */
#include "game/framework/GameManager.h"

#include <cstdio>
#include <filesystem>

#include "ads/AdBanner.h"
#include "ads/AdUtility.h"
#include "ads/VideoAds.h"
#include "game/framework/BtnManager.h"
#include "game/framework/ItemManager.h"
#include "game/framework/PlayerSettings.h"
#include "game/framework/ScreenManager.h"
#include "game/framework/StageProgress.h"
#include "game/framework/UIManager.h"
#include "game/framework/UI_Fade.h"
#include "game/framework/UI_Text.h"
#include "game/framework/UI_Toolbar.h"
#include "game/framework/UpscreenManager.h"
#include "platform/core/Log.h"
#include "platform/core/StringUtil.h"
#include "platform/scene/BoxCollider.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/services/AudioKit.h"
#include "storage/Prefs.h"

namespace game {

using platform::GameObject;
using platform::Log;
using platform::Routine;

// Scene bindings find the methods by these strings, so renaming one here breaks the bindings that
// use it.
ESCAPE_REGISTER_COMPONENT(GameManager, platform::Component) {
    type.Method("EventMode", &GameManager::EventMode);
    type.Method("ScreenActive", &GameManager::ScreenActive);
    type.Method("Next_Retry", &GameManager::Next_Retry);
    type.Method("InterstitialCall", &GameManager::InterstitialCall);
    type.Method("LocationMove", &GameManager::LocationMove);
    type.Method("UpscreenBack", &GameManager::UpscreenBack);
    type.Method("UpscreenClose", &GameManager::UpscreenClose);
    type.Method("UpscreenSituation", &GameManager::UpscreenSituation);
    type.Method("ItemSelect", &GameManager::ItemSelect);
    type.Method("ItemUse", &GameManager::ItemUse);
    type.Method("TextChange", &GameManager::TextChange);
    type.Method("TextClose", &GameManager::TextClose);
    type.Method("CommonText", &GameManager::CommonText);
    type.Method("MenuShow", &GameManager::MenuShow);
    type.Method("MenuClose", &GameManager::MenuClose);
    type.Method("HintMenuShow", &GameManager::HintMenuShow);
    type.Method("HintMenuClose", &GameManager::HintMenuClose);
    type.Method("HintTabChange", &GameManager::HintTabChange);
    type.Method("StageClear", &GameManager::StageClear);
    type.Method("ShowJoint", &GameManager::ShowJoint);
    type.Method("CommonGimmic", &GameManager::CommonGimmic);
    type.Method("InitStage", &GameManager::InitStage);
    type.Method("SketchBookPage", &GameManager::SketchBookPage);
    type.Method("ToolLock", &GameManager::ToolLock);
}

// nullptr before the first controller awakes and after the current one is gone, so callers must
// test it.
GameManager* GameManager::Instance() {
    return instance_;
}

void GameManager::SetActive(GameObject* obj, bool active) {
    if (obj) obj->SetActive(active);
}

// Only the collider is switched: the object stays visible and merely stops taking hits. An object
// without a BoxCollider is left alone.
void GameManager::SetCollider(GameObject* obj, bool enabled) {
    if (!obj) return;
    if (auto* c = obj->GetComponent<platform::BoxCollider>()) c->enabled = enabled;
}

// A one-way step for a progress flag that tells whether it was taken: Advance(flag, 0, 1) turns 0
// into 1 and returns true, and a second call finds 1 and returns false, so what hangs on the step
// happens once.
bool GameManager::Advance(int& flag, int from, int to) {
    if (flag != from) return false;
    flag = to;
    return true;
}

void GameManager::PlaySound(const std::string& item_name) {
    GetEngine().Audio().Play(item_name);
}

// --- Lifecycle --------------------------------------------------------------------------------

void GameManager::Awake() {
    instance_ = this;
    // A stage is kept as it is played, so that it can be continued (StageProgress.h).
    if (Opening()) StageProgress::StageStarting(*this);
    StageAwake();
}

void GameManager::Start() {
    StartRoutine(StageStart(), "StageStart");
}

GameManager::~GameManager() {
    // Compared with this first: when a new scene's controller has already awoken, the old one's
    // end must not clear the new pointer.
    if (instance_ == this) instance_ = nullptr;
}

void GameManager::OnDestroy() {
    if (instance_ == this) instance_ = nullptr;
    // The counterpart of StageStarting in Awake, under the same condition, so scenes without an
    // opening do not touch the kept stage.
    if (Opening()) StageProgress::StageEnding(*this);
}

// "Stage03" gives 3: the number is read from the sixth character on, so "Stage" has to stand at
// the start. A result of -1 means the scene is no numbered stage, and EarlyUpdate then skips
// StageUpdate.
int GameManager::StageNumberOf(const std::string& scene_name) {
    if (!platform::Contains(scene_name, "Stage")) return -1;
    std::optional<int> n =
        scene_name.size() > 5 ? platform::ParseInt(scene_name.substr(5)) : std::nullopt;
    if (!n) {
        Log::Warn("the scene name '" + scene_name + "' holds no stage number");
        return -1;
    }
    return *n;
}

// Pads to two digits, the form the scene names use: 3 gives "Stage03" and 12 gives "Stage12".
std::string GameManager::StageSceneName(int n) {
    char name[24];
    std::snprintf(name, sizeof name, "Stage%02d", n);
    return name;
}

void GameManager::StageAwake() {
    platform::Scene* scene = game_object()->GetScene();
    // The object's own scene is asked first; the engine's active scene name is only the fallback
    // when the object has none.
    stage_num = StageNumberOf(scene ? scene->Name() : GetEngine().ActiveSceneName());
    if (ui) ui->SetBlackScreen();
    if (Opening()) TakeBarFades();
}

// Finds the fades of the two toolbars and readies them for RevealStage. A missing toolbar, bar or
// fade leaves a nullptr, and RevealStage skips that fade.
void GameManager::TakeBarFades() {
    UI_Toolbar* tool = ui ? ui->tool : nullptr;
    auto take = [this](GameObject* bar) -> UI_Fade* {
        UI_Fade* fade = bar ? bar->GetComponent<UI_Fade>() : nullptr;
        if (!fade) return nullptr;
        // A tween's own creation hook stops it: it must run before the fade starts the tween.
        platform::Engine& engine = GetEngine();
        if (fade->tween) engine.AwakeComponent(fade->tween);
        engine.AwakeComponent(fade);
        fade->Init(0);
        return fade;
    };
    top_fade = take(tool ? tool->top.obj : nullptr);
    bottom_fade = take(tool ? tool->bottom.obj : nullptr);
}

// --- Start ------------------------------------------------------------------------------------

Routine GameManager::StageStart() {
    // The common set-up must be finished first: GiveStartItems relies on InitItem having run. A
    // scene without an opening stops right after it.
    co_await StartBase();
    const std::optional<StageOpening> opening = Opening();
    if (!opening) co_return;
    GiveStartItems();
    platform::AudioKit& audio = GetEngine().Audio();
    if (!opening->music.empty()) audio.PlayMusic(opening->music);
    if (!opening->ambience.empty()) audio.Play(opening->ambience);
    // Awaited, so the banner, the close-up, the first text and the taps wait until the picture is
    // uncovered and the bars have faded in.
    co_await RevealStage();
    if (opening->banner) AdsBanner(true);
    // Takes away the blocker that StartBase put up; from here on the rooms can be tapped.
    ScreenActive(true);
    if (!opening->closeup.empty()) UpscreenShow(opening->closeup, "upscreen");
    if (!opening->text.empty())
        TextShow(opening->text, opening->text_line);
    else if (ui && ui->tool)
        ui->tool->ChangeBtnMode("move");  // no text whose end would hand them over
    StageOpened();
}

Routine GameManager::StartBase() {
    if (ui) ui->InitUI();
    if (item) item->InitItem();
    if (screen) screen->InitScreen();
    if (up_screen) up_screen->InitUpscreen();
    // Shuts out taps on the rooms while the routine below waits; StageStart lifts it again for a
    // scene with an opening.
    if (screen) SetActive(screen->blocker, true);
    LocationMove(std::to_string(start_location));
    co_await platform::WaitSeconds(1);
    // Started without waiting for it, unlike the hint texts below, which have to be loaded before
    // InitStage runs.
    StartRoutine(AdsInit(), "AdsInit");
    co_await HintTextInit(stage_num);
    InitStage();
}

void GameManager::GiveStartItems() {
    if (std::optional<StageOpening> opening = Opening())
        for (const std::string& name : opening->start_items) ItemGet(name, false);
}

Routine GameManager::Uncover(float seconds) {
    if (ui && ui->top_fade) co_await ui->top_fade->FadeOut(seconds, 1);
}

Routine GameManager::RevealStage() {
    co_await Uncover(2);
    UI_Toolbar* tool = ui ? ui->tool : nullptr;
    if (tool) {
        SetActive(tool->top.obj, true);
        SetActive(tool->bottom.obj, true);
    }
    // Both fades are started before either is awaited, so they run side by side and the wait lasts
    // as long as the longer one. A handle stays empty when its bar has no fade.
    platform::RoutineHandle top, bottom;
    if (top_fade) top = top_fade->StartRoutine(top_fade->FadeIn(1, 0), "FadeIn");
    if (bottom_fade) bottom = bottom_fade->StartRoutine(bottom_fade->FadeIn(1, 0), "FadeIn");
    co_await top;
    co_await bottom;
}

void GameManager::LocationEvent(int /*screen_num*/) {
    if (PlayerSettings::GetSpotDisplay() == SpotDisplay::OnArrival) ShowSpots();
}

// --- Taps -------------------------------------------------------------------------------------

void GameManager::EarlyUpdate() {
    platform::Input& input = GetEngine().GetInput();
    // The tap is handled before StageUpdate, so the stage's own step sees its effects in the same
    // frame.
    if (input.PointerDown()) DispatchTap(input.PointerPosition());
    FastForwardStep();
    if (stage_num != -1) StageUpdate();
}

// A 2D object under the pointer takes the tap away from the 3D scene: Gimmic gets no 3D object and
// returns at once, so nothing behind the 2D one reacts.
void GameManager::DispatchTap(platform::Vec2 screen_point) {
    platform::Engine& engine = GetEngine();
    if (GameObject* hit2d = engine.HitTest2D(screen_point)) {
        Gimmic(nullptr, hit2d);
        return;
    }
    if (GameObject* hit3d = engine.Raycast3D(screen_point)) {
        // Asked before the tap acts: a row may change what it answers (a remark made once).
        const bool answered = AnswersTap(*hit3d);
        Gimmic(hit3d, nullptr);
        // Feedback is only for things that had no answer to give; an answered tap shows its own
        // result.
        if (!answered) TapFeedback(hit3d);
    }
}

void GameManager::Gimmic(GameObject* obj3d, GameObject* /*obj2d*/) {
    // While the lock set by GimmicLimiter holds, further taps do nothing here.
    if (gimmic_limiter) return;
    if (!obj3d) return;
    const std::string name = obj3d->Name();
    if (up_screen) {
        // Every close-up of that name (the view named after the tapped object).
        for (size_t i = 0; i < up_screen->objects.size(); ++i) {
            GameObject* view = up_screen->objects[i];
            if (!view || view->Name() != name) continue;
            PlaySound("upscreen");
            UpscreenShow(name, "upscreen");
        }
    }
    // A stage's own row for a shared object, when it acts, stands in for the shared one: the
    // stage's word on the thing, not both.
    if (!StageAnswers(name)) CommonGimmic(name);
    // Locked only after the tap has acted, so the lock holds back the following taps and not this
    // one.
    StartRoutine(GimmicLimiter(), "GimmicLimiter");
}

Routine GameManager::GimmicLimiter() {
    gimmic_limiter = true;
    co_await platform::WaitSeconds(GIMMIC_LIMIT_SECONDS);
    gimmic_limiter = false;
}

void GameManager::TapBtnAction() {
    UI_Text* text = ui ? ui->text : nullptr;
    if (!text) return;
    // A tap that only completed a line being written does not fire that line's gimmick again.
    if (!started_line_) text->text_gimmic.clear();
    // The codes come from the line the tap has just started: "text_only" switches to the close-up
    // "TextUp", and "item_block" turns the item buttons off. Other codes do nothing here.
    if (started_line_.gimmic == "text_only")
        UpscreenChange("TextUp", "upscreen");
    else if (started_line_.gimmic == "item_block" && item)
        item->ItemBtnActive(false);
}

// Returns an action instead of showing the line now. The closure owns its copy of the name, so it
// can be stored and run later, on whichever manager it is given.
std::function<void(GameManager&)> GameManager::ShowLine(std::string text_name, int text_num) {
    return [text_name = std::move(text_name), text_num](GameManager& g) {
        g.TextShow(text_name, text_num);
    };
}

std::function<void(GameManager&)> GameManager::ShowCloseUpLine(std::string upscreen_name,
                                                               std::string text_name,
                                                               int text_num) {
    // The close-up is opened first and the line is shown after it.
    return [upscreen_name = std::move(upscreen_name), text_name = std::move(text_name),
            text_num](GameManager& g) {
        g.UpscreenShow(upscreen_name, "upscreen");
        g.TextShow(text_name, text_num);
    };
}

// The one place the controllers read a line's gimmick code: from the line event of the tap.
std::string GameManager::TextGimmic() const {
    return started_line_.gimmic;
}

// The parameter at text_pointer of the current event, or nullptr without an event or out of range:
// with three parameters, 0 to 2 are accepted and -1 or 3 is not. The pointer leads into the
// event's own vector, so it must not be kept beyond a change to it.
const TextParameter* GameManager::TextLine() const {
    const TextEvent* event = ui && ui->text ? ui->text->now_event : nullptr;
    if (!event || text_pointer < 0 || static_cast<size_t>(text_pointer) >= event->parameters.size())
        return nullptr;
    return &event->parameters[static_cast<size_t>(text_pointer)];
}

void GameManager::BackBtnAction() {
    // Only a finished text is replaced by the common one; the empty name stands for the room
    // itself, with no close-up open.
    if (ui && ui->text && ui->text->text_completed)
        CommonText(up_screen ? up_screen->now_up : std::string());
    if (!up_screen) return;
    // What stands open in the close-up the player is back in stays open: only what is left
    // behind closes.
    GameObject* shown =
        up_screen->now_up.empty() ? nullptr : up_screen->FindUpscreen(up_screen->now_up);
    // Tells whether the pair's first object, the one active while the thing is open, is left
    // behind. It climbs the parents: meeting the close-up now shown means the thing is part of the
    // view and stays. With no close-up open, shown is nullptr, no parent matches, and everything
    // open gets closed.
    auto open = [shown](const std::vector<GameObject*>& pair) {
        if (pair.empty() || !pair[0] || !pair[0]->ActiveSelf()) return false;
        for (GameObject* o = pair[0]; o; o = o->Parent())
            if (o == shown) return false;
        return true;
    };
    if (open(up_screen->sc01_drawer_open)) Sc01_Drawer_Open(false, false);
    if (open(up_screen->sc01_box_open)) Sc01_Box_Open(false, false);
    if (open(up_screen->sc01_left_open)) Sc01_ShelfDoor_OpenLeft(false, false);
    if (open(up_screen->sc01_right_open)) Sc01_ShelfDoor_OpenRight(false, false);
    if (open(up_screen->sc01_toolbox_open)) Sc01_Toolbox_Open(false, false);
    if (open(up_screen->sc03_drawer_open)) Sc03_Drawer_Open(false, false);
    if (open(up_screen->sc03_pull_open)) Sc03_Pull_Open(false, false);
    if (open(up_screen->sc03_furnace_open)) Sc03_Furnace_Open(false, false);
    auto& book = up_screen->sc01_sketchbook;
    // A hidden first page means the book stands at a later one; all pages are hidden and the first
    // is shown again, so the next look starts at the beginning.
    if (!book.empty() && book[0] && !book[0]->ActiveSelf()) {
        for (GameObject* page : book) SetActive(page, false);
        SetActive(book[0], true);
    }
}

// --- Event mode and blockers ------------------------------------------------------------------

void GameManager::EventMode(bool enabled) {
    // With ads_limiter set the banner is left as it is. Otherwise event mode hides it, except on
    // "ios_tablet", where it stays, and leaving event mode shows it again.
    if (!ads_limiter) {
        if (!enabled)
            ads::AdBanner::Instance()->BannerShow();
        else if (storage::Prefs::Get(storage::PrefKeys::USE_TERMINAL) != "ios_tablet")
            ads::AdBanner::Instance()->BannerHide();
    }
    if (ui && ui->tool) {
        SetActive(ui->tool->top.obj, !enabled);
        SetActive(ui->tool->bottom.obj, !enabled);
    }
    ScreenActive(!enabled);
}

// The sense is reversed on the objects: enabling the screen switches the blockers off, and
// disabling it switches them on over both rooms and close-ups.
void GameManager::ScreenActive(bool enable) {
    if (screen) SetActive(screen->blocker, !enable);
    if (up_screen) SetActive(up_screen->blocker, !enable);
}

bool GameManager::UpscreenOpen() const {
    return up_screen && !up_screen->now_up.empty();
}

// --- Scene moves ------------------------------------------------------------------------------

Routine GameManager::SceneMove(std::string scene_name, Routine fade) {
    platform::Engine& engine = GetEngine();
    // Checked before anything is locked or faded, because a fade that has run would leave the
    // player under the cover. The buttons are released, since the caller may have locked them.
    if (!SceneMoveTargetExists(scene_name)) {
        if (btn) btn->AllBtnLimiter(false);
        co_return;
    }
    std::string target = SceneOfMove(scene_name);
    if (btn) btn->AllBtnLimiter(true);
    ads::AdBanner::Instance()->BannerHide();
    ads::AdBanner::Instance()->RectBannerHide();
    // The fade is awaited before LoadScene, so the change of scene happens behind it; without a
    // valid fade the load follows at once.
    if (fade.Valid()) co_await fade;
    if (target.empty()) {
        Log::Info("no scene for the move '" + scene_name + "'");
        co_return;
    }
    engine.LoadScene(target);
    // Moving on from stage 3 loads Stage04 and asks for an interstitial; from stage 8 the move
    // leads to "Result" and asks for none.
    if (scene_name == "Next" && stage_num != 8) InterstitialCall();
}

bool GameManager::SceneMoveTargetExists(const std::string& scene_name) const {
    // A move to a scene that is not there (a stage not yet made) leaves the player where they
    // are, with the buttons free, rather than under a black cover that never lifts.
    platform::Engine& engine = GetEngine();
    std::string target = SceneOfMove(scene_name);
    // An empty target counts as existing here, so an unknown move name is reported by SceneMove
    // and not as a missing file.
    if (target.empty() || std::filesystem::exists(engine.SceneFilePath(target))) return true;
    Log::Error("scene '" + target + "' for the move '" + scene_name +
               "' does not exist; staying in " + engine.ActiveSceneName());
    return false;
}

// Turns a move's name into a scene name. A name containing "Stage" is taken as it is, "Retry" in
// stage 3 gives "Stage03", "Next" gives "Stage04", and an unknown name gives an empty string.
std::string GameManager::SceneOfMove(const std::string& scene_name) const {
    if (platform::Contains(scene_name, "Stage")) return scene_name;
    if (scene_name == "Start") return "Opening";
    if (scene_name == "Title" || scene_name == "Select" || scene_name == "Result" ||
        scene_name == "Ending")
        return scene_name;
    if (scene_name == "Retry") return StageSceneName(stage_num);
    if (scene_name == "Next") return stage_num == 8 ? "Result" : StageSceneName(stage_num + 1);
    return {};
}

// Loads directly, without SceneMove's fade, button lock or check that the scene exists. Any mode
// other than "next" loads the current stage again.
void GameManager::Next_Retry(std::string mode) {
    int n = mode == "next" ? stage_num + 1 : stage_num;
    GetEngine().LoadScene(StageSceneName(n));
}

// --- Ads --------------------------------------------------------------------------------------

void GameManager::InterstitialCall() {
    ads::VideoAds* video = ads::VideoAds::Instance();
    // Without an ad in stock nothing is shown and no listener is added; the game simply goes on.
    if (!video->isAvailable_Interstitial()) {
        Log::Info("インタースティシャル動画在庫なし");
        return;
    }
    ads::VideoAds::InterstitialShow();
    // The listener removes itself by the id it was given, which it shares with its own closure.
    auto id = std::make_shared<int>(0);
    *id = video->onInterstitialHandler.Add(
        [id](platform::Component* sender, ads::INTERSTITIAL_RESULT result) {
            // The listener serves one result and then goes. Exists() is asked first, so the
            // removal is skipped once VideoAds is gone.
            if (ads::VideoAds::Exists())
                ads::VideoAds::Instance()->onInterstitialHandler.Remove(*id);
            // The closure captures the id and not this controller, so a result that comes after
            // the scene has changed does not reach a destroyed object.
            InterstitialHandler(sender, result);
        });
}

void GameManager::InterstitialHandler(platform::Component* /*sender*/,
                                      ads::INTERSTITIAL_RESULT result) {
    Log::Info(std::string("INTERSTITIAL_RESULT === ") + ads::ResultName(result));
    // Results other than FAILED and CLOSE are only logged.
    if (result == ads::INTERSTITIAL_RESULT::FAILED)
        Interstitialng();
    else if (result == ads::INTERSTITIAL_RESULT::CLOSE)
        Interstitiaclose();
}

void GameManager::Interstitialng() {
    Log::Info("Interstitial動画再生できません。");
}

void GameManager::Interstitiaclose() {
    Log::Info("Interstitial動画再生 Close。");
}

void GameManager::AdsBanner(bool show) {
    if (show)
        ads::AdBanner::Instance()->BannerShow();
    else
        ads::AdBanner::Instance()->BannerHide();
}

// Called with true when a close-up opens and with false when it closes: both show the banner.
void GameManager::AdsUpBanner(bool /*show*/) {
    ads::AdBanner::Instance()->BannerShow();
}

void GameManager::AdsRectangle(bool show) {
    if (show)
        ads::AdBanner::Instance()->RectBannerShow();
    else
        ads::AdBanner::Instance()->RectBannerHide();
}

void GameManager::AdsHint(bool show) {
    AdsRectangle(show);
}

Routine GameManager::AdsInit() {
    co_await platform::NextFrame();
}

void GameManager::OnApplicationPause(bool paused) {
    // Where IsAd() is false, pausing the window leaves the sounds as they are.
    if (!ads::AdUtility::IsAd()) return;
    // The return resumes in every scene, not only in stages: the pause outlives scene loads and
    // holds every sound started after it, so a pause on the title would leave the whole game
    // silent until a stage saw the window come back.
    if (paused)
        GetEngine().Audio().PauseAll();
    else
        GetEngine().Audio().ResumeAll();
}

}  // namespace game
