// Buttons for a movie player: play, pause, stop, and scrubbing forwards or backwards at a chosen
// speed. The scrub runs on a fixed step (FIXED_STEP seconds of game time), like a physics step.
#pragma once

#include <string>

#include "platform/scene/Reflection.h"

namespace platform {
class MoviePlayer;
}

namespace app {

class VideoController : public platform::Component {
    ESCAPE_COMPONENT(VideoController)
public:
    static constexpr double FIXED_STEP = 0.02;

    platform::MoviePlayer* player = nullptr;
    float play_speed = 1;
    bool isplaying = false;
    std::string play_mode = "stop";  // stop, play, pause, forward, reverse, back

    void Start() override;
    void Update() override;

    void Play();
    void Pause();
    void Stop();
    void PlayForward(float speed);
    void PlayReverse(float speed);
    void Back();
    void Forward();
    void Reverse();
    // One fixed step: the scrub of the mode, then the stop at either end of the clip.
    void FixedStep();

private:
    double accumulated_ = 0;
};

}  // namespace app
