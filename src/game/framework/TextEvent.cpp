/*
 * Gives the speaker and situation enumerations their names and binds a scene's "Group/Event" text
 * to a loaded event. Both tables serve EnumNames, which the loader uses to look up words, and
 * ToName, which searches them through NameIn. The codec leaves reading and caching to
 * TextEventLoader::Find.
 */
#include "game/framework/TextEvent.h"

#include <array>

#include "game/framework/TextEventLoader.h"

namespace game {

namespace {
// The names are the spellings accepted in text files. An enumerator without a row here cannot be
// looked up, and ToName gives an empty string for it.
constexpr std::array<std::pair<SelectCharacter, const char*>, 9> CHARACTER_NAMES{{
    {SelectCharacter::End, "End"},
    {SelectCharacter::System, "System"},
    {SelectCharacter::Unknown, "Unknown"},
    {SelectCharacter::Man, "Man"},
    {SelectCharacter::Girl, "Girl"},
    {SelectCharacter::Trader, "Trader"},
    {SelectCharacter::Guest_01, "Guest_01"},
    {SelectCharacter::Guest_02, "Guest_02"},
    {SelectCharacter::Guest_03, "Guest_03"},
}};

constexpr std::array<std::pair<SelectSituation, const char*>, 8> SITUATION_NAMES{{
    {SelectSituation::None, "None"},
    {SelectSituation::Single_Left, "Single_Left"},
    {SelectSituation::Single_Right, "Single_Right"},
    {SelectSituation::Single_Center, "Single_Center"},
    {SelectSituation::Multi_Left, "Multi_Left"},
    {SelectSituation::Multi_Right, "Multi_Right"},
    {SelectSituation::Multi_Center, "Multi_Center"},
    {SelectSituation::TextOnly, "TextOnly"},
}};

template <class E, size_t N>
std::string NameIn(const std::array<std::pair<E, const char*>, N>& table, E value) {
    for (auto& [v, name] : table)
        if (v == value) return name;
    return {};
}
}  // namespace

std::span<const std::pair<SelectCharacter, const char*>> EnumNames(SelectCharacter) {
    return CHARACTER_NAMES;
}
std::span<const std::pair<SelectSituation, const char*>> EnumNames(SelectSituation) {
    return SITUATION_NAMES;
}

std::string ToName(SelectCharacter value) {
    return NameIn(CHARACTER_NAMES, value);
}
std::string ToName(SelectSituation value) {
    return NameIn(SITUATION_NAMES, value);
}

// A single channel may differ by just under 0.00001. Neighbouring 8-bit steps are 1/255 apart,
// about 0.0039, and so count as different colours.
bool SameColor(const platform::Color& a, const platform::Color& b) {
    const double dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
    return dr * dr + dg * dg + db * db + da * da < 1e-10;
}

}  // namespace game

bool platform::FieldCodec<const game::TextEvent*>::Bind(const game::TextEvent*& out,
                                                        const SceneValue& v, BindContext& ctx) {
    // Cleared first, so a failed bind leaves a null pointer and not an old event.
    out = nullptr;
    if (v.kind != SceneValue::Kind::Text) {
        ctx.Error("expected a text event name \"Group/Event\", got " + v.Describe(), v.line);
        return false;
    }
    std::string error;
    out = game::TextEventLoader::Find(v.text, error);
    if (!out) {
        ctx.Error(error, v.line);
        return false;
    }
    return true;
}
