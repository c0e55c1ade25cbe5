// The stage select's controller: stage 1 is always open; each stage whose clear is stored shows
// its clear mark and opens the next stage. A stage button leads to its stage and then takes no
// further choice.
#pragma once

#include <string>
#include <vector>

#include "game/framework/GameManager.h"

namespace app {

class SelectManager : public game::GameManager {
    ESCAPE_COMPONENT(SelectManager)
public:
    static constexpr int STAGE_COUNT = 7;

    ESCAPE_FIELD(platform::GameObject*, btn_home);
    ESCAPE_FIELD(platform::GameObject*, select_frame);
    ESCAPE_FIELD(std::vector<platform::GameObject*>, btn_stages);  // "BtnStage01" ... "BtnStage07"
    ESCAPE_FIELD(std::vector<platform::GameObject*>, btn_clear);   // the clear marks of stages 1-7

    // The scene a stage button leads to: "Stage" + its name without "BtnStage".
    static std::string StageMoveName(const std::string& button_name);

    void StageAwake() override;
    platform::Routine StageStart() override;
    void SelectInit();
    // A stage button: asks first while another stage (or this one) is kept in progress.
    void BtnStage(platform::GameObject* obj);
    // For scene bindings, which pass the button's name: "SelectManager.BtnStageNamed(BtnStage03)".
    void BtnStageNamed(const std::string& button_name);

private:
    // The move into the stage of that button, the other buttons locked.
    void StartStage(platform::GameObject* obj);
};

}  // namespace app
