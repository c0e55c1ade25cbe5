/*
 * Plays an image sequence by turning the current time into a frame index and writing that frame's
 * sprite name to the object's UISprite. Update advances the time while playing and shows the frame
 * even when paused, so a time set from outside becomes visible.
 */
#include "platform/services/MoviePlayer.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/Engine.h"
#include "platform/scene/UISprite.h"

namespace platform {

ESCAPE_REGISTER_COMPONENT(MoviePlayer, platform::Component) {
    type.SpriteField("frames", &MoviePlayer::frames);
    type.Field("frame_rate", &MoviePlayer::frame_rate);
    type.Method("Play", &MoviePlayer::Play);
    type.Method("Pause", &MoviePlayer::Pause);
    type.Method("Stop", &MoviePlayer::Stop);
}

double MoviePlayer::Length() const {
    return frame_rate > 0 ? static_cast<double>(frames.size()) / frame_rate : 0;
}

int MoviePlayer::FrameIndex() const {
    if (frames.empty()) return 0;
    int last = static_cast<int>(frames.size()) - 1;
    // At 12 frames per second, 0.5 s gives frame 6. At the very end of 24 frames, 2.0 s gives 24,
    // which the clamp turns into 23.
    int i = static_cast<int>(std::floor(time * frame_rate));
    return std::clamp(i, 0, last);
}

void MoviePlayer::Play() {
    // Playing again after the end restarts; after a pause it resumes.
    if (time >= Length()) time = 0;
    playing_ = true;
    Show();
}

void MoviePlayer::Pause() {
    playing_ = false;
}

void MoviePlayer::Stop() {
    playing_ = false;
    time = 0;
    Show();
}

void MoviePlayer::Update() {
    if (playing_) {
        time += GetEngine().Time().delta;
        if (time >= Length()) {
            time = Length();
            playing_ = false;
        }
    }
    Show();
}

void MoviePlayer::Show() {
    if (frames.empty()) return;
    if (auto* sprite = game_object()->GetComponent<platform::UISprite>())
        sprite->sprite = frames[static_cast<size_t>(FrameIndex())];
}

}  // namespace platform
