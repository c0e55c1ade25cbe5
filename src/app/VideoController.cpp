/*
 * Drives the movie player in two ways: Play, Pause and Stop call the player itself, while the
 * forward, reverse and back modes move its `time` in fixed steps taken from Update. `play_mode`
 * chooses the scrub direction and `isplaying` gates it.
 */
#include "app/VideoController.h"

#include "platform/scene/Engine.h"
#include "platform/services/MoviePlayer.h"

namespace app {

ESCAPE_REGISTER_COMPONENT(VideoController, platform::Component) {
    type.Field("player", &VideoController::player);
    type.Field("play_speed", &VideoController::play_speed);
    type.Method("Play", &VideoController::Play);
    type.Method("Pause", &VideoController::Pause);
    type.Method("Stop", &VideoController::Stop);
    type.Method("PlayForward", &VideoController::PlayForward);
    type.Method("PlayReverse", &VideoController::PlayReverse);
    type.Method("Back", &VideoController::Back);
}

// The first frame shows.
void VideoController::Start() {
    if (!player) return;
    player->Play();
    player->Pause();
}

// Time left over is carried to the next frame, so scrub speed does not depend on the frame rate: a
// frame of 0.05 s runs two steps and keeps 0.01 s.
void VideoController::Update() {
    accumulated_ += GetEngine().Time().delta;
    while (accumulated_ >= FIXED_STEP) {
        accumulated_ -= FIXED_STEP;
        FixedStep();
    }
}

void VideoController::Play() {
    play_speed = 1;
    isplaying = true;
    play_mode = "play";
    if (player) player->Play();
}

void VideoController::Pause() {
    isplaying = false;
    play_mode = "pause";
    if (player) player->Pause();
}

void VideoController::Stop() {
    play_speed = 1;
    isplaying = false;
    play_mode = "stop";
    if (player) player->Stop();
}

// Only sets the mode; FixedStep does the moving. At speed 2 each step adds 0.04 s, which is twice
// normal speed.
void VideoController::PlayForward(float speed) {
    isplaying = true;
    play_speed = speed;
    play_mode = "forward";
}

void VideoController::PlayReverse(float speed) {
    isplaying = true;
    play_speed = speed;
    play_mode = "reverse";
}

// Starts from the clip's end and runs backwards at the `play_speed` already set.
void VideoController::Back() {
    isplaying = true;
    if (player) player->time = player->Length();
    play_mode = "back";
}

void VideoController::Forward() {
    if (isplaying && player) player->time += FIXED_STEP * play_speed;
}

void VideoController::Reverse() {
    if (isplaying && player) player->time -= FIXED_STEP * play_speed;
}

void VideoController::FixedStep() {
    // The scrub must come before the end test: Back puts `time` exactly at the end, and testing
    // first would stop it before it moved.
    if (play_mode == "back" || play_mode == "reverse")
        Reverse();
    else if (play_mode == "forward")
        Forward();
    if (isplaying && player && (player->time == 0 || player->time == player->Length())) {
        isplaying = false;
        play_mode = "stop";
        play_speed = 1;
    }
}

}  // namespace app
