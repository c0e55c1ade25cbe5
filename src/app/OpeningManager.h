// The story opening's controller: no scenery taps; one text event over the close-up "TextUp",
// read to its end, after which the back button leads (once) to stage 1. The close-up holds one
// picture for each beat of the story; a line whose gimmick code names a beat fades that picture
// in over the one before, and each picture has its own short movement.
#pragma once

#include <string>
#include <vector>

#include "game/framework/GameManager.h"

namespace app {

class OpeningManager : public game::GameManager {
    ESCAPE_COMPONENT(OpeningManager)
public:
    static constexpr const char* TEXT_EVENT = "Opening";
    static constexpr const char* FIRST_STAGE = "Stage01";

    // The beats' pictures, in story order; the first is shown with the text, the others by
    // the lines whose gimmick code is their name.
    ESCAPE_FIELD(std::vector<platform::GameObject*>, opening_beats);

    void StageAwake() override;
    platform::Routine StageStart() override;
    void StageUpdate() override {}
    void Gimmic(platform::GameObject*, platform::GameObject*) override {}
    // Only the beats: a line that names one brings its picture in.
    void TapBtnAction() override;
    void LocationEvent(int) override {}
    void BackBtnAction() override;
    platform::Routine Opening_01();
    // The skip button, offered once the opening has been read to its end in an earlier visit:
    // straight on to stage 1, as the end of the text leads.
    void Skip();

    ESCAPE_FIELD(platform::GameObject*, btn_skip);

    // The beat shown last (its picture on top), -1 before the first.
    int Beat() const { return beat; }

private:
    // Fades beat `num` in with its movement, then hides the pictures under it.
    platform::Routine ShowBeat(int num);

    int beat = -1;
};

}  // namespace app
