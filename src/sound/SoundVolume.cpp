/*
 * Restores the full, unmuted setting that a new object starts with.
 */
#include "sound/SoundVolume.h"

namespace sound {

void SoundVolume::Reset() {
    vol = 1;
    mute = false;
}

}  // namespace sound
