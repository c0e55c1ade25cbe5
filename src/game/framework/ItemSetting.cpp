/*
 * Answers lookups in a scene's item table by scanning it in order, and lists the entries whose
 * names are empty or repeated.
 */
#include "game/framework/ItemSetting.h"

#include <set>

namespace game {

void ItemData::Reflect(platform::StructBuilder<ItemData>& b) {
    b.SpriteField("sprite_name", &ItemData::sprite_name);
    b.Field("text", &ItemData::text);
}

void ItemSetting::Reflect(platform::StructBuilder<ItemSetting>& b) {
    b.Field("data", &ItemSetting::data);
}

std::string ItemSetting::Find(const std::string& sprite_name) const {
    for (const ItemData& d : data)
        if (d.sprite_name == sprite_name) return d.text;
    return {};
}

// An entry without a name is reported by its index, counted from 0. A name listed three times
// gives two messages, one for each entry after the first.
std::vector<std::string> ItemSetting::Problems() const {
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (size_t i = 0; i < data.size(); ++i) {
        const std::string& name = data[i].sprite_name;
        if (name.empty())
            out.push_back("item " + std::to_string(i) + " has no name");
        else if (!seen.insert(name).second)
            out.push_back("item '" + name + "' is listed twice");
    }
    return out;
}

}  // namespace game
