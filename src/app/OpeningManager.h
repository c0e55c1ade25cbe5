// The story opening's controller: no scenery taps, no tap action; one text event over the
// close-up "TextUp", read to its end, after which the back button leads (once) to stage 1.
#pragma once

#include "game/framework/GameManager.h"

namespace app {

class OpeningManager : public game::GameManager {
    ESCAPE_COMPONENT(OpeningManager)
public:
    static constexpr const char* TEXT_EVENT = "Opening";
    static constexpr const char* FIRST_STAGE = "Stage01";

    void StageAwake() override;
    platform::Routine StageStart() override;
    void StageUpdate() override {}
    void Gimmic(platform::GameObject*, platform::GameObject*) override {}
    void TapBtnAction() override {}
    void LocationEvent(int) override {}
    void BackBtnAction() override;
    platform::Routine Opening_01();
    // The skip button, offered once the opening has been read to its end in an earlier visit:
    // straight on to stage 1, as the end of the text leads.
    void Skip();

    ESCAPE_FIELD(platform::GameObject*, btn_skip);
};

}  // namespace app
