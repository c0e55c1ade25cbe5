// A movie player for the UI layer. A movie here is an image sequence: the sprite names of its
// frames, shown one after another at `frame_rate` on the object's UISprite. Play, pause, stop,
// the current time (which may be set anywhere, also outside 0..length: the shown frame is then
// the first or the last) and the clip's length. A playing movie stops by itself at its end.
#pragma once

#include <string>
#include <vector>

#include "platform/scene/Reflection.h"

namespace platform {

class MoviePlayer : public platform::Component {
    ESCAPE_COMPONENT(MoviePlayer)
public:
    std::vector<std::string> frames;
    float frame_rate = 12;
    double time = 0;

    double Length() const;
    bool IsPlaying() const { return playing_; }
    void Play();
    void Pause();
    void Stop();  // also back to the start
    // The index of the frame shown at `time`.
    int FrameIndex() const;

    void Update() override;

private:
    void Show();
    bool playing_ = false;
};

}  // namespace platform
