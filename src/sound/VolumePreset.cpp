/*
 * Asks for the manager's instance and drops the result, setting no volumes.
 */
#include "sound/VolumePreset.h"

#include "sound/SoundManager.h"

namespace sound {

void VolumePreset::init() {
    SoundManager::Instance();
}

}  // namespace sound
