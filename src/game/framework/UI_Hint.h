// The hint panel: three tabs (first hint, second hint, answer), each unlocked by a rewarded
// video that was watched to the end. Unlocked tabs are stored per stage ("Hint" + N + "_" + t =
// "unlock") and stay unlocked; a tab's button is shown once the tab before it is unlocked.
//
// The ad facade may report the video's result on another thread: RewardHandler touches no
// scene object and posts Rewardok / Rewardng to the main-thread queue. A posted step that runs
// after the panel is gone (the scene changed meanwhile) does nothing.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "ads/AdResults.h"
#include "platform/core/Routine.h"
#include "platform/scene/Component.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/UILabel.h"

namespace game {

// The video states of the in-house movie ads (no caller in the game).
enum class MovieState { START = 0, CLOSE = 1, FINISH = 2, FAILED = 3 };

class UI_Hint : public platform::Component {
    ESCAPE_COMPONENT(UI_Hint)
public:
    static constexpr int TABS = 3;

    platform::GameObject* obj = nullptr;
    std::vector<platform::GameObject*> hint_view;     // 3 scroll views
    std::vector<platform::GameObject*> hint_tab;      // 3 selected-tab looks
    std::vector<platform::GameObject*> hint_tab_off;  // 3 tab buttons
    std::vector<platform::UILabel*> hint_label;       // 3 labels
    platform::GameObject* movie_window = nullptr;
    platform::GameObject* AdNG = nullptr;
    std::array<bool, TABS> OnceMolding{};
    platform::GameObject* hint_frame = nullptr;
    platform::GameObject* hint_view2 = nullptr;
    platform::GameObject* answer_view = nullptr;
    platform::UILabel* hint_label2 = nullptr;
    platform::GameObject* hint_tab2 = nullptr;
    platform::GameObject* answer_tab = nullptr;

    UI_Hint();
    ~UI_Hint() override;
    void OnDestroy() override;

    void Init();
    void SetHintText(std::string hint_text, std::string answer_text, std::string hint_text2);
    void TabChange(int tab_num);
    void HintAds();
    void HintAdsCansel();
    void RewardCall();
    void RewardHandler(platform::Component* sender, ads::REWARD_RESULT result);
    void Rewardok();
    void Rewardng();
    void AnswerActive();
    platform::Routine HintLabelMolding();
    void ResetHintFlag();
    void MovieAds() {}
    void MovieAdsEvents(std::string movietype, MovieState state, const void* log);

    // The open tab (the first whose selected look is shown), or -1.
    int OpenTab() const;
    bool TabUnlocked(int tab_num) const;
    // Whether RewardHandler is subscribed to the facade's reward results.
    bool RewardListening() const { return reward_listener_ != 0; }

private:
    int StageNum() const;
    void RemoveRewardListener();
    static void SetActive(platform::GameObject* obj, bool active);
    static platform::GameObject* At(const std::vector<platform::GameObject*>& list, int i);

    int reward_listener_ = 0;
    // Shared with the steps posted to the main-thread queue: false once the panel is gone.
    std::shared_ptr<bool> alive_;
};

}  // namespace game
