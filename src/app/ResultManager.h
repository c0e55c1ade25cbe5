// The result screen's controller: a closing panel after the last stage, with thanks, the review
// prompt, the share buttons and the way home. No scenery taps, no tap or back action and no
// stage update here; its start replaces the stage start (no toolbars, ads or hints), and shows
// the panel piece by piece: the panel, then (1 s on) the uncovering over 2 s, the thanks, and
// 2 s later the review, share and home buttons, about 6 s after the scene started.
#pragma once

#include "game/framework/GameManager.h"

namespace game {
class UI_Fade;
}

namespace app {

class ResultManager : public game::GameManager {
    ESCAPE_COMPONENT(ResultManager)
public:
    static constexpr const char* MUSIC = "bgs";

    platform::GameObject* result_obj = nullptr;
    platform::GameObject* result_thanks = nullptr;
    platform::GameObject* btn_home = nullptr;
    platform::GameObject* result_review = nullptr;
    platform::GameObject* result_sns = nullptr;

    void StageAwake() override;
    platform::Routine StageStart() override;
    void StageUpdate() override {}
    void Gimmic(platform::GameObject*, platform::GameObject*) override {}
    void TapBtnAction() override {}
    void BackBtnAction() override {}
    void LocationEvent(int) override {}

    void ResultClose();
    void ReviewClose();
    platform::Routine ResultShow();
};

}  // namespace app
