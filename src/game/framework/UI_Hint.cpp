/*
 * Shows the hint tabs of a stage and unlocks them through rewarded videos. TabChange marks a tab
 * as open and shows its text if the stored mark says "unlock", otherwise the movie window. From
 * there HintAds leads through RewardCall and RewardHandler to a step on the main-thread queue:
 * Rewardok, which has AnswerActive unlock the open tab, or Rewardng, which shows the no-ad window.
 * The open tab is not stored in a variable but read from which `hint_tab` object is active, so
 * those objects are part of the panel's state.
 */
#include "game/framework/UI_Hint.h"

#include "ads/VideoAds.h"
#include "game/framework/GameManager.h"
#include "platform/core/Log.h"
#include "platform/scene/BoxCollider2D.h"
#include "platform/scene/Engine.h"
#include "platform/scene/UIScrollView.h"
#include "platform/services/AudioKit.h"
#include "storage/Prefs.h"

namespace game {

using platform::GameObject;
using platform::Log;
using platform::Routine;
using storage::PrefKeys;
using storage::Prefs;

ESCAPE_REGISTER_COMPONENT(UI_Hint, platform::Component) {
    type.Field("obj", &UI_Hint::obj);
    type.Field("hint_view", &UI_Hint::hint_view);
    type.Field("hint_tab", &UI_Hint::hint_tab);
    type.Field("hint_tab_off", &UI_Hint::hint_tab_off);
    type.Field("hint_label", &UI_Hint::hint_label);
    type.Field("movie_window", &UI_Hint::movie_window);
    type.Field("AdNG", &UI_Hint::AdNG);
    type.Field("hint_frame", &UI_Hint::hint_frame);
    type.Field("hint_view2", &UI_Hint::hint_view2);
    type.Field("answer_view", &UI_Hint::answer_view);
    type.Field("hint_label2", &UI_Hint::hint_label2);
    type.Field("hint_tab2", &UI_Hint::hint_tab2);
    type.Field("answer_tab", &UI_Hint::answer_tab);
    type.Method("TabChange", &UI_Hint::TabChange);
    type.Method("HintAds", &UI_Hint::HintAds);
    type.Method("HintAdsCansel", &UI_Hint::HintAdsCansel);
    type.Method("AnswerActive", &UI_Hint::AnswerActive);
    type.Method("MovieAds", &UI_Hint::MovieAds);
    type.Method("ResetHintFlag", &UI_Hint::ResetHintFlag);
}

UI_Hint::UI_Hint() : alive_(std::make_shared<bool>(true)) {}

// Repeats the work of OnDestroy for a panel destroyed without that call; a second pass finds the
// listener id at 0 and does nothing.
UI_Hint::~UI_Hint() {
    *alive_ = false;
    RemoveRewardListener();
}

void UI_Hint::OnDestroy() {
    *alive_ = false;
    RemoveRewardListener();
}

// An id of 0 means not subscribed. The id is cleared even when the facade no longer exists, so
// RewardListening stays correct.
void UI_Hint::RemoveRewardListener() {
    if (reward_listener_ == 0) return;
    if (ads::VideoAds::Exists())
        ads::VideoAds::Instance()->onRewardHandler.Remove(reward_listener_);
    reward_listener_ = 0;
}

int UI_Hint::StageNum() const {
    GameManager* gm = GameManager::Instance();
    return gm ? gm->stage_num : -1;
}

void UI_Hint::SetActive(GameObject* obj, bool active) {
    if (obj) obj->SetActive(active);
}

// Gives null for an index outside the list, which SetActive and ResetScroll accept, so a scene may
// bind fewer than three objects.
GameObject* UI_Hint::At(const std::vector<GameObject*>& list, int i) {
    return i >= 0 && static_cast<size_t>(i) < list.size() ? list[i] : nullptr;
}

bool UI_Hint::TabUnlocked(int tab_num) const {
    return Prefs::Get(PrefKeys::HintTab(StageNum(), tab_num)) == "unlock";
}

int UI_Hint::OpenTab() const {
    for (int t = 0; t < TABS; ++t)
        if (GameObject* tab = At(hint_tab, t); tab && tab->ActiveSelf()) return t;
    return -1;
}

namespace {
// The label takes the height of its text, which sets how far its scroll view can move it; a
// collider of its own, where a scene gives one, keeps the label's size.
void Mold(platform::UILabel* label) {
    if (!label) return;
    label->grow = true;
    // The size has to be updated before the collider copies it, or the collider would keep the
    // size of the former text.
    label->UpdateSize();
    if (auto* col = label->game_object()->GetComponent<platform::BoxCollider2D>())
        col->size = {label->width, label->height};
}

void ResetScroll(GameObject* view) {
    if (!view) return;
    if (auto* scroll = view->GetComponent<platform::UIScrollView>()) scroll->ResetPosition();
}
}  // namespace

void UI_Hint::ResetHintFlag() {
    // Only the stage's reset mark is written; the tabs' unlock marks stay as they are.
    Prefs::Set(PrefKeys::HintReset(StageNum()), "lock");
}

// Buttons 1 and 2 follow the marks of tabs 0 and 1: with only tab 0 unlocked, button 1 is shown
// and button 2 hidden. Button 0 is left as the scene has it.
void UI_Hint::Init() {
    ResetHintFlag();
    SetActive(At(hint_tab_off, 1), false);
    SetActive(At(hint_tab_off, 2), false);
    if (TabUnlocked(0)) SetActive(At(hint_tab_off, 1), true);
    if (TabUnlocked(1)) SetActive(At(hint_tab_off, 2), true);
}

void UI_Hint::SetHintText(std::string hint_text, std::string answer_text, std::string hint_text2) {
    // Tab order differs from parameter order: the second hint is the last parameter but belongs to
    // tab 1, and the answer to tab 2.
    const std::string* texts[TABS] = {&hint_text, &hint_text2, &answer_text};
    for (int t = 0; t < TABS; ++t) {
        platform::UILabel* label =
            t < static_cast<int>(hint_label.size()) ? hint_label[t] : nullptr;
        if (label) label->SetText(*texts[t]);
        Mold(label);
        ResetScroll(At(hint_view, t));
    }
}

// The range check also protects `OnceMolding`, an array of exactly TABS entries indexed by
// `tab_num` below.
void UI_Hint::TabChange(int tab_num) {
    if (tab_num < 0 || tab_num >= TABS) {
        Log::Warn("hint tab " + std::to_string(tab_num) + " does not exist");
        return;
    }
    for (GameObject* tab : hint_tab) SetActive(tab, false);
    for (GameObject* view : hint_view) SetActive(view, false);
    // The look is activated even for a locked tab, since AnswerActive finds the tab to unlock by
    // it once the video is done.
    SetActive(At(hint_tab, tab_num), true);
    SetActive(movie_window, false);
    if (TabUnlocked(tab_num)) {
        SetActive(At(hint_view, tab_num), true);
        // Opening a tab fits its label only the first time it is shown unlocked; AnswerActive
        // starts the same routine without this check.
        if (!OnceMolding[tab_num]) {
            OnceMolding[tab_num] = true;
            StartRoutine(HintLabelMolding(), "HintLabelMolding");
        }
    } else {
        SetActive(movie_window, true);
    }
}

void UI_Hint::HintAds() {
    RewardCall();
}

// Going back to tab 0 brings the movie window up again if that tab is still locked.
void UI_Hint::HintAdsCansel() {
    SetActive(movie_window, false);
    TabChange(0);
}

void UI_Hint::RewardCall() {
    ads::VideoAds* video = ads::VideoAds::Instance();
    if (video->isAvailable_Reward()) {
        ads::VideoAds::RewardShow();
        // Drops a subscription left from an earlier video before its id is overwritten; otherwise
        // that listener could no longer be removed and one result would be handled twice.
        RemoveRewardListener();
        reward_listener_ = video->onRewardHandler.Add(
            [this](platform::Component* sender, ads::REWARD_RESULT result) {
                RewardHandler(sender, result);
            });
    } else {
        // The copied pointer keeps the flag itself alive after the panel is destroyed, so the
        // posted step can test it before touching `this`.
        std::shared_ptr<bool> alive = alive_;
        GetEngine().MainQueue().Post([this, alive] {
            if (*alive) Rewardng();
        });
    }
}

// The subscription serves one result and is removed at once; the next RewardCall adds a new one.
void UI_Hint::RewardHandler(platform::Component* /*sender*/, ads::REWARD_RESULT result) {
    RemoveRewardListener();
    Log::Info(std::string("REWARD_RESULT === ") + ads::ResultName(result));
    std::shared_ptr<bool> alive = alive_;
    platform::Engine* engine = platform::Engine::TryInstance();
    if (!engine) return;
    // Results other than these two are logged and change nothing, so the movie window stays as it
    // is.
    if (result == ads::REWARD_RESULT::SUCESS) {
        engine->MainQueue().Post([this, alive] {
            if (*alive) Rewardok();
        });
    } else if (result == ads::REWARD_RESULT::FAILED) {
        engine->MainQueue().Post([this, alive] {
            if (*alive) Rewardng();
        });
    }
}

void UI_Hint::Rewardok() {
    Log::Info("Reward Sucess");
    AnswerActive();
}

void UI_Hint::Rewardng() {
    Log::Info("広告なし");
    SetActive(AdNG, true);
}

// Unlocks the tab whose look is active. With tab 1 open it stores the mark for tab 1, shows view 1
// and reveals button 2; tab 2 has no button after it. With no tab open nothing is stored and the
// views stay hidden.
void UI_Hint::AnswerActive() {
    for (GameObject* view : hint_view) SetActive(view, false);
    SetActive(movie_window, false);
    const int n = StageNum();
    if (GameObject* tab = At(hint_tab, 0); tab && tab->ActiveSelf()) {
        Prefs::Set(PrefKeys::HintTab(n, 0), "unlock");
        SetActive(At(hint_view, 0), true);
        SetActive(At(hint_tab_off, 1), true);
    } else if (GameObject* tab1 = At(hint_tab, 1); tab1 && tab1->ActiveSelf()) {
        Prefs::Set(PrefKeys::HintTab(n, 1), "unlock");
        SetActive(At(hint_view, 1), true);
        SetActive(At(hint_tab_off, 2), true);
    } else if (GameObject* tab2 = At(hint_tab, 2); tab2 && tab2->ActiveSelf()) {
        Prefs::Set(PrefKeys::HintTab(n, 2), "unlock");
        SetActive(At(hint_view, 2), true);
    }
    StartRoutine(HintLabelMolding(), "HintLabelMolding");
}

// The open tab is read after the first wait, so a tab change in between is followed, and the
// routine ends if none is open. The label is sized first and the scroll view reset after a second
// wait, because the label's height decides how far the view can move.
Routine UI_Hint::HintLabelMolding() {
    co_await platform::WaitSeconds(0.01);
    int t = OpenTab();
    if (t < 0) co_return;
    Mold(t < static_cast<int>(hint_label.size()) ? hint_label[t] : nullptr);
    co_await platform::WaitSeconds(0.01);
    ResetScroll(At(hint_view, t));
}

void UI_Hint::MovieAdsEvents(std::string /*movietype*/, MovieState state, const void* /*log*/) {
    // START and FAILED leave the panel alone, while CLOSE and FINISH both unlock the open tab and
    // resume the audio.
    if (state != MovieState::CLOSE && state != MovieState::FINISH) return;
    AnswerActive();
    GetEngine().Audio().ResumeAll(1);
}

}  // namespace game
