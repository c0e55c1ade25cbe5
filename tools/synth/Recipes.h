// The recipe of every sound file of the audio catalogue, by file name without ".wav".
#pragma once

#include <string>

#include "Dsp.h"

namespace synth {

// Renders the sound of `stem` into `out`; false when there is no recipe of that name.
bool RenderRecipe(const std::string& stem, Buffer& out);
// A short generic blip whose pitch follows the name, for files that have no recipe yet.
Buffer FallbackSound(const std::string& stem);

}  // namespace synth
