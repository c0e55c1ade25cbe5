/*
 * Opens and closes a panel of four rows, each showing a value kept in PlayerSettings. The row
 * buttons and the keyboard path meet in Change, which stores the new value, plays a tap and calls
 * Refresh. Refresh rebuilds the labels and focus marks from PlayerSettings and focused_, so the
 * panel keeps no copy of the values.
 */
#include "game/framework/UI_Settings.h"

#include <string>

#include "game/framework/PlayerSettings.h"
#include "platform/scene/Engine.h"
#include "platform/services/AudioKit.h"

namespace game {

ESCAPE_REGISTER_COMPONENT(UI_Settings, platform::Component) {
    type.Method("Open", &UI_Settings::Open);
    type.Method("Close", &UI_Settings::Close);
    type.Method("MusicStep", &UI_Settings::MusicStep);
    type.Method("EffectsStep", &UI_Settings::EffectsStep);
    type.Method("SpeedStep", &UI_Settings::SpeedStep);
    type.Method("SpotsStep", &UI_Settings::SpotsStep);
    type.Method("MoveFocus", &UI_Settings::MoveFocus);
    type.Method("ChangeFocused", &UI_Settings::ChangeFocused);
}

namespace {
std::string Percent(float volume) {
    return std::to_string(static_cast<int>(volume * 100 + 0.5f)) + "%";
}
// The second % is needed because C++ gives a negative remainder for a negative value: -1 with
// count 4 goes to -1, then 3, and stays 3, while 4 gives 0.
int Wrap(int value, int count) {
    return ((value % count) + count) % count;
}
}  // namespace

void UI_Settings::Open() {
    GetEngine().Audio().Play("btn_menu");
    focused_ = MUSIC;
    // Refreshed before the panel is switched on, so it appears with the current values and the
    // first row marked.
    Refresh();
    if (obj) obj->SetActive(true);
}

void UI_Settings::Close() {
    GetEngine().Audio().Play("btn_cancel");
    if (obj) obj->SetActive(false);
}

bool UI_Settings::IsOpen() const {
    return obj && obj->ActiveInHierarchy();
}

void UI_Settings::Change(Row row, int delta) {
    platform::AudioKit& audio = GetEngine().Audio();
    switch (row) {
        case MUSIC:
            PlayerSettings::SetMusicVolume(PlayerSettings::MusicVolume() +
                                           delta * PlayerSettings::VOLUME_STEP);
            break;
        case EFFECTS:
            PlayerSettings::SetEffectsVolume(PlayerSettings::EffectsVolume() +
                                             delta * PlayerSettings::VOLUME_STEP);
            break;
        case TEXT_SPEED:
            PlayerSettings::SetTextSpeed(static_cast<TextSpeed>(
                Wrap(static_cast<int>(PlayerSettings::GetTextSpeed()) + delta, 4)));
            break;
        case SPOTS:
            PlayerSettings::SetSpotDisplay(static_cast<SpotDisplay>(
                Wrap(static_cast<int>(PlayerSettings::GetSpotDisplay()) + delta, 3)));
            break;
        case ROWS:
            // ROWS is a count, not a row, so it leaves without a sound or a refresh.
            return;
    }
    audio.Play("btn_tap");
    Refresh();
}

void UI_Settings::MoveFocus(int delta) {
    focused_ = Wrap(focused_ + delta, ROWS);
    GetEngine().Audio().Play("btn_tap");
    Refresh();
}

void UI_Settings::Refresh() {
    const std::string text[ROWS] = {Percent(PlayerSettings::MusicVolume()),
                                    Percent(PlayerSettings::EffectsVolume()),
                                    PlayerSettings::Name(PlayerSettings::GetTextSpeed()),
                                    PlayerSettings::Name(PlayerSettings::GetSpotDisplay())};
    // Bounded by both sizes, since `text` has just ROWS entries and the scene may fill in fewer
    // labels.
    for (size_t i = 0; i < values.size() && i < ROWS; ++i)
        if (values[i]) values[i]->SetText(text[i]);
    for (size_t i = 0; i < focus.size(); ++i)
        if (focus[i]) focus[i]->SetActive(static_cast<int>(i) == focused_);
}

}  // namespace game
