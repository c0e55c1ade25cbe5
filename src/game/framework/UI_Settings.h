// The settings panel, shared by the title and the stage menu: the music and effects volumes,
// the text speed and the display of tappable spots (PlayerSettings). Each row has its own
// buttons; from the keyboard, Up and Down choose a row and Left and Right change it, Escape
// closes. A change is stored and applied at once; an effects change plays a tap so the player
// hears the new level.
#pragma once

#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/UILabel.h"

namespace game {

class UI_Settings : public platform::Component {
    ESCAPE_COMPONENT(UI_Settings)
public:
    enum Row { MUSIC = 0, EFFECTS = 1, TEXT_SPEED = 2, SPOTS = 3, ROWS = 4 };

    ESCAPE_FIELD(platform::GameObject*, obj);  // the panel
    // The value labels and the focus marks of the rows, in Row order.
    ESCAPE_FIELD(std::vector<platform::UILabel*>, values);
    ESCAPE_FIELD(std::vector<platform::GameObject*>, focus);

    void Open();
    void Close();
    bool IsOpen() const;
    // Row `row` one step up (delta 1) or down (-1); the speed and spot rows wrap round.
    void Change(Row row, int delta);
    void MusicStep(int delta) { Change(MUSIC, delta); }
    void EffectsStep(int delta) { Change(EFFECTS, delta); }
    void SpeedStep(int delta) { Change(TEXT_SPEED, delta); }
    void SpotsStep(int delta) { Change(SPOTS, delta); }
    // Keyboard: the focused row moves by `delta`; Left and Right change it.
    void MoveFocus(int delta);
    void ChangeFocused(int delta) { Change(static_cast<Row>(focused_), delta); }
    int Focused() const { return focused_; }
    // The value labels from the stored settings.
    void Refresh();

private:
    int focused_ = MUSIC;
};

}  // namespace game
