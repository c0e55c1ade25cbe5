/*
 * Reads and writes the player's choices in the preferences store, forcing values into range in
 * both directions, so callers get a value in range whatever number the store holds. The volume
 * setters store first and then have ApplyAudio read the store back into the running audio kit, so
 * that order matters. Text speed and spot display are only stored here.
 */
#include "game/framework/PlayerSettings.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/Engine.h"
#include "platform/services/AudioKit.h"
#include "storage/Prefs.h"

namespace game {

using storage::PrefKeys;
using storage::Prefs;

namespace {
// A value that is not finite becomes full volume, since rounding and clamping would let NaN
// through. Otherwise 0.34 becomes 0.3 and 1.7 becomes 1.
float Volume(float v) {
    if (!std::isfinite(v)) return 1.0f;
    // Whole steps, so ten presses of "-" reach silence exactly.
    return std::clamp(std::round(v * 10.0f) / 10.0f, 0.0f, 1.0f);
}
// Without a running engine the new volume is only stored.
void ApplyToRunningKit() {
    if (platform::Engine* engine = platform::Engine::TryInstance())
        PlayerSettings::ApplyAudio(engine->Audio());
}
}  // namespace

float PlayerSettings::MusicVolume() {
    return Volume(Prefs::Get(PrefKeys::MUSIC_VOLUME));
}

float PlayerSettings::EffectsVolume() {
    return Volume(Prefs::Get(PrefKeys::EFFECTS_VOLUME));
}

// The clamp precedes the cast, so a stored 7 reads as Instant (3) and -1 as Slow (0).
TextSpeed PlayerSettings::GetTextSpeed() {
    return static_cast<TextSpeed>(std::clamp(Prefs::Get(PrefKeys::TEXT_SPEED), 0, 3));
}

SpotDisplay PlayerSettings::GetSpotDisplay() {
    return static_cast<SpotDisplay>(std::clamp(Prefs::Get(PrefKeys::SPOT_DISPLAY), 0, 2));
}

void PlayerSettings::SetMusicVolume(float volume) {
    Prefs::Set(PrefKeys::MUSIC_VOLUME, Volume(volume));
    ApplyToRunningKit();
}

void PlayerSettings::SetEffectsVolume(float volume) {
    Prefs::Set(PrefKeys::EFFECTS_VOLUME, Volume(volume));
    ApplyToRunningKit();
}

void PlayerSettings::SetTextSpeed(TextSpeed speed) {
    Prefs::Set(PrefKeys::TEXT_SPEED, std::clamp(static_cast<int>(speed), 0, 3));
}

void PlayerSettings::SetSpotDisplay(SpotDisplay display) {
    Prefs::Set(PrefKeys::SPOT_DISPLAY, std::clamp(static_cast<int>(display), 0, 2));
}

// A wait of 0.1 seconds becomes 0.25 on Slow and 0.035 on Fast. The return after the switch covers
// numbers outside the enum.
double PlayerSettings::WaitFactor(TextSpeed speed) {
    switch (speed) {
        case TextSpeed::Slow:
            return 2.5;
        case TextSpeed::Normal:
            return 1;
        case TextSpeed::Fast:
            return 0.35;
        case TextSpeed::Instant:
            return 0;
    }
    return 1;
}

const char* PlayerSettings::Name(TextSpeed speed) {
    switch (speed) {
        case TextSpeed::Slow:
            return "Slow";
        case TextSpeed::Normal:
            return "Normal";
        case TextSpeed::Fast:
            return "Fast";
        case TextSpeed::Instant:
            return "Instant";
    }
    return "Normal";
}

const char* PlayerSettings::Name(SpotDisplay display) {
    switch (display) {
        case SpotDisplay::Off:
            return "Off";
        case SpotDisplay::OnRequest:
            return "On request";
        case SpotDisplay::OnArrival:
            return "On every new view";
    }
    return "On request";
}

void PlayerSettings::ApplyAudio(platform::AudioKit& kit) {
    kit.SetPlayerVolume(platform::PlayerVolume::Music, MusicVolume());
    kit.SetPlayerVolume(platform::PlayerVolume::Effects, EffectsVolume());
}

}  // namespace game
