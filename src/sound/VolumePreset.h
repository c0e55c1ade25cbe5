// The hook run when the sound manager starts and whenever its volume table is rebuilt. For now
// it only makes sure the manager exists; preset volumes of particular clips belong here.
#pragma once

namespace sound {

class VolumePreset {
public:
    static void init();
};

}  // namespace sound
