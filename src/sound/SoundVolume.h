// One volume setting of the sound manager: the master volume and mute of its effects, or of its
// music.
#pragma once

namespace sound {

class SoundVolume {
public:
    float vol = 1;
    bool mute = false;

    void Reset();
};

}  // namespace sound
