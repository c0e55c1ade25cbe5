// The item table of a scene: for each item name (also its sprite name and the name of its
// close-up) the description shown when its close-up is opened from the inventory. Written in
// the scene as the record `item_setting` of the ItemManager:
//
//   ItemManager item_setting={ data=[ {sprite_name="item_gear_01" text="A small brass gear."} ] }
//
// The scene loader checks the records; ItemManager warns at creation of an empty or repeated
// name, since only the first entry of a name is ever read.
#pragma once

#include <string>
#include <vector>

#include "platform/scene/Reflection.h"

namespace game {

struct ItemData {
    std::string sprite_name;
    std::string text;

    static void Reflect(platform::StructBuilder<ItemData>& b);
};

using ItemDataList = std::vector<ItemData>;

struct ItemSetting {
    ItemDataList data;

    // The description of the first entry named `sprite_name`, or empty when there is none.
    std::string Find(const std::string& sprite_name) const;
    // Names that are empty or repeated, for the creation-time warning.
    std::vector<std::string> Problems() const;

    static void Reflect(platform::StructBuilder<ItemSetting>& b);
};

}  // namespace game
