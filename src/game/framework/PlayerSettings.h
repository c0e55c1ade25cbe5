// The player's own settings: the music and effects volumes, the text speed and the display of
// tappable spots. They live in the settings store (PrefKeys "player.*"), are applied when the
// game starts (ApplyAll) and at once when the settings panel changes them (UI_Settings).
//
// The volumes are the audio kit's player volumes: factors on top of whatever the game sets on
// its categories and channels, so a scene that lowers the effects for a while and restores them
// never touches the player's choice.
#pragma once

#include <string>

namespace platform {
class AudioKit;
}

namespace game {

enum class TextSpeed { Slow = 0, Normal = 1, Fast = 2, Instant = 3 };
// Off: never shown; OnRequest: by the key and the menu entry; OnArrival: also whenever a new
// location or close-up comes into view.
enum class SpotDisplay { Off = 0, OnRequest = 1, OnArrival = 2 };

class PlayerSettings {
public:
    static constexpr float VOLUME_STEP = 0.1f;

    static float MusicVolume();
    static float EffectsVolume();
    static TextSpeed GetTextSpeed();
    static SpotDisplay GetSpotDisplay();

    // Each stores the value (clamped to its range) and applies it at once.
    static void SetMusicVolume(float volume);
    static void SetEffectsVolume(float volume);
    static void SetTextSpeed(TextSpeed speed);
    static void SetSpotDisplay(SpotDisplay display);

    // The factor on every wait of the writing at a speed (0 for instant: a line shows whole).
    static double WaitFactor(TextSpeed speed);
    static const char* Name(TextSpeed speed);
    static const char* Name(SpotDisplay display);

    // Applies the stored volumes to the kit (at start; the other settings are read where used).
    static void ApplyAudio(platform::AudioKit& kit);

    PlayerSettings() = delete;
};

}  // namespace game
