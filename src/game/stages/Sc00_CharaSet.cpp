/*
 * Shows a face from a short code by switching objects on and off. FaceCodeOf cuts the face code
 * out of a gimmick code, ParseFaceCode turns it into one index per part, and FaceChange applies
 * the result. A face change leaves arm, mecha and emo alone.
 */
#include "game/stages/Sc00_CharaSet.h"

#include "platform/core/Log.h"
#include "platform/core/StringUtil.h"

namespace game {

using platform::GameObject;

ESCAPE_REGISTER_COMPONENT(Sc00_CharaSet, platform::Component) {
    type.Field("eye", &Sc00_CharaSet::eye);
    type.Field("hoho", &Sc00_CharaSet::hoho);
    type.Field("mayu", &Sc00_CharaSet::mayu);
    type.Field("mouth", &Sc00_CharaSet::mouth);
    type.Field("arm", &Sc00_CharaSet::arm);
    type.Field("mecha", &Sc00_CharaSet::mecha);
    type.Field("emo", &Sc00_CharaSet::emo);
    type.Method("FaceChange", &Sc00_CharaSet::FaceChange);
}

// The outer nullopt means a rejected code, an inner one an "N": "1N0N" becomes 1, none, 0, none.
std::optional<std::vector<std::optional<int>>> Sc00_CharaSet::ParseFaceCode(
    const std::string& face_num) {
    if (face_num.size() != PARTS) return std::nullopt;
    std::vector<std::optional<int>> out;
    for (char c : face_num) {
        if (c == 'N')
            out.push_back(std::nullopt);
        else if (c >= '0' && c <= '9')
            out.push_back(c - '0');
        else
            return std::nullopt;
    }
    return out;
}

// "ff_1N0N" yields "1N0N". A short tail such as "ff_12" yields "12", which ParseFaceCode then
// refuses by its length.
std::optional<std::string> Sc00_CharaSet::FaceCodeOf(const std::string& gimmick_code) {
    if (!platform::Contains(gimmick_code, "ff_") || gimmick_code.size() <= 3) return std::nullopt;
    return gimmick_code.substr(3, PARTS);
}

void Sc00_CharaSet::FaceChange(std::string face_num) {
    auto code = ParseFaceCode(face_num);
    if (!code) {
        platform::Log::Warn("face code '" + face_num + "' is not four digits or N; the face stays");
        return;
    }
    // This order must match the characters of the code, since position p picks both the character
    // and the list.
    const std::vector<GameObject*>* parts[PARTS] = {&eye, &hoho, &mayu, &mouth};
    // Hiding every variant first leaves at most one per part visible after the loop below, and
    // none for "N" or an index past the list.
    for (auto* part : parts)
        for (GameObject* o : *part)
            if (o) o->SetActive(false);
    for (size_t p = 0; p < PARTS; ++p) {
        const std::optional<int>& index = (*code)[p];
        if (index && static_cast<size_t>(*index) < parts[p]->size()) {
            if (GameObject* o = (*parts[p])[*index]) o->SetActive(true);
        }
    }
}

}  // namespace game
