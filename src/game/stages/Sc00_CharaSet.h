// The girl's face set: four lists of face parts (eye, cheek, eyebrow, mouth), arm poses and two
// overlays. A face code is four characters, one per part in that order: a digit is the index of
// the variant shown, "N" shows none of that part ("1N0N": eye 1 and eyebrow 0).
//
// Dialogue lines set her face through their gimmick code "ff_" + face code; the stages pass the
// code's fourth to seventh characters on (FaceCodeOf).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Reflection.h"

namespace game {

class Sc00_CharaSet : public platform::Component {
    ESCAPE_COMPONENT(Sc00_CharaSet)
public:
    static constexpr size_t PARTS = 4;

    std::vector<platform::GameObject*> eye;
    std::vector<platform::GameObject*> hoho;
    std::vector<platform::GameObject*> mayu;
    std::vector<platform::GameObject*> mouth;
    std::vector<platform::GameObject*> arm;
    platform::GameObject* mecha = nullptr;
    platform::GameObject* emo = nullptr;

    // Shows the face of a face code. A malformed code (not four characters, each a digit or
    // "N") is logged and leaves the face as it is; an index beyond its part's list shows no
    // variant of that part.
    void FaceChange(std::string face_num);

    // The variant index of each part (nullopt: none), or nullopt for a malformed code.
    static std::optional<std::vector<std::optional<int>>> ParseFaceCode(
        const std::string& face_num);
    // The face code carried by a gimmick code: its fourth to seventh characters when it holds
    // "ff_" anywhere, else nullopt.
    static std::optional<std::string> FaceCodeOf(const std::string& gimmick_code);
};

}  // namespace game
