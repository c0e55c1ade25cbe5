/*
 * Builds the keys whose names depend on a number or a name by joining the parts as given, with no
 * range check.
 */
#include "storage/PrefKeys.h"

namespace storage {

TextMark PrefKeys::ClearStage(int n) {
    return {"ClearStage" + std::to_string(n)};
}

// HintTab(2, 1) is "Hint2_1", a different key from HintReset(2), which is "Hint2".
TextKey PrefKeys::HintTab(int n, int t) {
    return {"Hint" + std::to_string(n) + "_" + std::to_string(t), "lock"};
}

TextMark PrefKeys::HintReset(int n) {
    return {"Hint" + std::to_string(n)};
}

TextMark PrefKeys::StageProgressPart(int n) {
    return {"stage_progress." + std::to_string(n)};
}

TextKey PrefKeys::JsonTime(std::string_view name) {
    return {std::string(name) + "_json", ""};
}

TextKey PrefKeys::ReadLines(std::string_view scene, std::string_view event) {
    return {"player.read." + std::string(scene) + "." + std::string(event), ""};
}

}  // namespace storage
