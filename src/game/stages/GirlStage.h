// What the controllers of the scenes the girl appears in share: the seven stages and the
// ending. She is the shared world's face set (`sc00_chara`) and close-up body
// (`sc00_up_chara`; stages 4 to 6 show her in location 3's close-up instead and leave it
// unbound). Her lines set her face through their "ff_" gimmick codes; stage code sets faces,
// arm poses and overlays with the helpers below.
//
// Besides the girl: the pick-up every stage makes (Receive), the moment a lock opens
// (ShowUnlocked) and the opening and the end of the bars' part in a clear (ClearBarsOut,
// ClearBottomBarIn).
//
// A stage derives from StageTables<itself> (StageTables.h), which supplies Gimmic and
// TapBtnAction from the stage's two gimmick tables; the ending, without taps of its own,
// derives the same way with an empty Gimmicks().
#pragma once

#include <string>

#include "game/framework/GameManager.h"
#include "platform/core/Routine.h"

namespace game {

class Sc00_CharaSet;

class GirlStage : public GameManager {
    ESCAPE_COMPONENT(GirlStage)
public:
    ESCAPE_FIELD(Sc00_CharaSet*, sc00_chara);
    ESCAPE_FIELD(platform::GameObject*, sc00_up_chara);

    // The base reaction, then the face of a line's "ff_" code.
    void TapBtnAction() override;
    // The face of a speaker's line: only the girl's face is this controller's.
    void FaceChange(SelectCharacter chara, std::string face_num);

protected:
    GirlStage() = default;  // placed only as a stage's controller

    void SetFace(const std::string& face_num);
    void ShowArm(size_t pose, bool shown);
    void HideArms();
    void ShowEmo(bool shown);

    // A pick-up: the item arrives selected, the open close-up gives way to the item's own
    // (`closeup`, or the close-up named after the item when empty) and the text event
    // `text_name` shows from `text_line`.
    void Receive(const std::string& item_name, const std::string& text_name, int text_line,
                 const std::string& closeup = {});

    // A lock opened: the unlock sound over a second's pause with the screen taken, then the
    // close-up of what it locked, opened afresh, and the common line that it opened.
    platform::Routine ShowUnlocked(std::string closeup);

    // The opening of a clear: both toolbars locked, taps on the scene blocked, both bars faded
    // out over CLEAR_FADE_SECONDS.
    platform::Routine ClearBarsOut();
    // Its end, before the clear text: the bottom bar back at once and its buttons freed, so the
    // tap and back buttons lead through the text.
    platform::Routine ClearBottomBarIn();

    static constexpr float CLEAR_FADE_SECONDS = 1.5f;
};

}  // namespace game
