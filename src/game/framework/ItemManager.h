// The item inventory: a row of item boxes on the toolbar. A box holds one item, shown by the
// sprite of its child "UseItem"; "ItemSelect" is its selection frame and "SelectBlock" a cover
// that swallows taps on it. A box is empty exactly when its item sprite is disabled, and its
// collider is enabled exactly when it holds an item.
//
// The selection `item_state` is the held item's name + "_use" (selected) or + "_up" (selected
// with its close-up open), or empty; stage code tests it with a substring test.
#pragma once

#include <string>
#include <vector>

#include "game/framework/ItemSetting.h"
#include "platform/scene/Component.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/UISprite.h"

namespace game {

class ItemManager : public platform::Component {
    ESCAPE_COMPONENT(ItemManager)
public:
    ItemSetting item_setting;
    std::vector<platform::GameObject*> item_box;
    std::vector<platform::UISprite*> item_sprite;
    std::vector<platform::GameObject*> item_select;
    std::vector<platform::GameObject*> item_blocker;
    std::vector<std::string> box_state;
    std::string item_state;
    int pre_item_state = -1;

    void Awake() override;

    void InitItem();
    void ItemEnable(std::string item_name, bool use);
    void ItemDisable(std::string item_name);
    // `state` "none", "use", "up", or anything else for a tap on the box.
    void ChangeItemState(int box_num, std::string state);
    void ItemStateReset();
    void ItemAllReset();
    bool ItemHaving(const std::string& item_name) const;
    // The held item `from` becomes `to` in its own box (a new state of the thing: its picture,
    // close-up and description are the new name's), keeping the selection; false when `from`
    // is not held.
    bool ItemChange(const std::string& from, const std::string& to);
    // true hides every "SelectBlock" cover (boxes free), false shows them (boxes blocked).
    void ItemBtnActive(bool active);

    int BoxCount() const { return static_cast<int>(box_state.size()); }
    bool HasBox(int box_num) const { return box_num >= 0 && box_num < BoxCount(); }

private:
    void SetBoxCollider(int box_num, bool enabled);
    void ShowFrame(int box_num);
};

}  // namespace game
