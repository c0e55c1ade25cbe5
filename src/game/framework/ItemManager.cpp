/*
 * Keeps the toolbar inventory as parallel lists indexed by box number: item name, item sprite,
 * selection frame and cover. InitItem builds these lists from item_box and has to run first, since
 * BoxCount is the length of box_state and is 0 until then. ItemEnable fills the first free box and
 * ItemDisable empties one; both change the selection through ChangeItemState, where the selection
 * string item_state and the selected box number pre_item_state are set together. The asset check
 * near the top builds the scenes that load and reports slips in their item tables.
 */
#include "game/framework/ItemManager.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/StringUtil.h"
#include "platform/headless/AssetCheck.h"
#include "platform/scene/BoxCollider2D.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/SceneLoader.h"

namespace game {

using platform::GameObject;
using platform::Log;

ESCAPE_REGISTER_COMPONENT(ItemManager, platform::Component) {
    type.Field("item_setting", &ItemManager::item_setting);
    type.Field("item_box", &ItemManager::item_box);
    type.Method("ItemStateReset", &ItemManager::ItemStateReset);
    type.Method("ItemAllReset", &ItemManager::ItemAllReset);
    type.Method("ItemBtnActive", &ItemManager::ItemBtnActive);
}

namespace {
// Every scene's item table: only the first entry of a name is ever read, so an empty or a
// repeated name is a writer's slip. (Scenes that do not load are reported by the scene check.)
const platform::AssetCheck ITEM_TABLE_CHECK("item tables", [](platform::Engine& engine,
                                                              std::vector<std::string>& problems) {
    namespace fs = std::filesystem;
    fs::path dir = platform::Paths::AssetsDir() / "scenes";
    std::error_code ec;
    std::vector<std::string> names;
    // With an error code, the iterator of a folder that cannot be opened is simply empty, so the
    // check then reports nothing instead of throwing.
    for (auto& entry : fs::directory_iterator(dir, ec))
        if (entry.path().extension() == ".scene") names.push_back(entry.path().stem().string());
    // Directory order is unspecified; sorting keeps the reports in the same order on every run.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        std::vector<platform::SceneNodeDecl> nodes;
        std::vector<platform::SceneError> errors;
        if (!platform::SceneFile::ParseFile(engine.SceneFilePath(name), name + ".scene",
                                            dir.string(), nodes, errors))
            continue;
        auto scene = platform::SceneLoader::Build(engine, name, nodes, errors);
        if (!scene || !errors.empty()) continue;
        scene->ForEach([&](platform::GameObject& o) {
            if (auto* items = o.GetComponent<ItemManager>())
                for (const std::string& p : items->item_setting.Problems())
                    problems.push_back(name + ".scene: " + o.Path() + ": item_setting: " + p);
        });
    }
});
}  // namespace

void ItemManager::Awake() {
    for (const std::string& p : item_setting.Problems())
        Log::Warn("item table of " + game_object()->Path() + ": " + p);
}

// Rebuilds the lists from item_box and empties the boxes. A null entry still pushes into each
// list, so one index means the same box everywhere; a missing child becomes a null that the other
// methods test for.
void ItemManager::InitItem() {
    item_sprite.clear();
    item_select.clear();
    item_blocker.clear();
    box_state.clear();
    for (size_t i = 0; i < item_box.size(); ++i) {
        GameObject* box = item_box[i];
        GameObject* use = box ? box->FindChild("UseItem") : nullptr;
        item_sprite.push_back(use ? use->GetComponent<platform::UISprite>() : nullptr);
        item_select.push_back(box ? box->FindChild("ItemSelect") : nullptr);
        item_blocker.push_back(box ? box->FindChild("SelectBlock") : nullptr);
        box_state.push_back("none");
        if (item_sprite.back()) item_sprite.back()->enabled = false;
        if (item_select.back()) item_select.back()->SetActive(false);
        SetBoxCollider(static_cast<int>(i), false);
        if (!use || !item_select.back() || !item_blocker.back())
            Log::Warn("item box " + (box ? box->Path() : std::string("(none)")) +
                      " lacks one of its children UseItem, ItemSelect, SelectBlock");
    }
    ItemBtnActive(true);
}

void ItemManager::SetBoxCollider(int box_num, bool enabled) {
    if (box_num < 0 || static_cast<size_t>(box_num) >= item_box.size() || !item_box[box_num])
        return;
    if (auto* col = item_box[box_num]->GetComponent<platform::BoxCollider2D>())
        col->enabled = enabled;
}

// Shows the frame of one box and hides the others; -1 equals no index, so it hides them all.
void ItemManager::ShowFrame(int box_num) {
    for (size_t i = 0; i < item_select.size(); ++i)
        if (item_select[i]) item_select[i]->SetActive(static_cast<int>(i) == box_num);
}

bool ItemManager::ItemChange(const std::string& from, const std::string& to) {
    for (int i = 0; i < BoxCount(); ++i) {
        if (box_state[i] != from) continue;
        box_state[i] = to;
        if (item_sprite[i]) item_sprite[i]->sprite = to;
        // A selected item keeps its suffix under the new name: with "gear_01" changed to
        // "gear_02", "gear_01_up" becomes "gear_02_up".
        if (item_state.rfind(from + "_", 0) == 0) item_state = to + item_state.substr(from.size());
        return true;
    }
    return false;
}

// Free is judged by the disabled sprite, so a box without a sprite is never chosen. With no box
// free the item is not added and only a log line is written.
void ItemManager::ItemEnable(std::string item_name, bool use) {
    int free = -1;
    for (int i = 0; i < BoxCount(); ++i)
        if (item_sprite[i] && !item_sprite[i]->enabled) {
            free = i;
            break;
        }
    if (free < 0) {
        Log::Info("その番号のアイテムはデータに存在しません");
        return;
    }
    box_state[free] = item_name;
    item_sprite[free]->sprite = item_name;
    item_sprite[free]->enabled = true;
    SetBoxCollider(free, true);
    // Comes after box_state is set, because the selection string is built from it.
    if (use) ChangeItemState(free, "use");
}

void ItemManager::ItemDisable(std::string item_name) {
    for (int i = 0; i < BoxCount(); ++i) {
        if (box_state[i] != item_name) continue;
        // Runs while the box still has its name, which ChangeItemState logs. It clears the
        // selection, whichever box was selected.
        ChangeItemState(i, "none");
        box_state[i] = "none";
        if (item_sprite[i]) item_sprite[i]->enabled = false;
        SetBoxCollider(i, false);
        return;
    }
    Log::Info("その番号のアイテムはボックスに存在しません");
}

// Any state but the three named ones is a tap, resolved against the current selection. Tapping box
// 2 holding "pen" with nothing selected gives "pen_use", a second tap "pen_up", and a third clears
// the selection; tapping another box at either point selects that box instead.
void ItemManager::ChangeItemState(int box_num, std::string state) {
    if (!HasBox(box_num)) {
        Log::Warn("item box " + std::to_string(box_num) + " does not exist");
        return;
    }
    Log::Info(box_state[box_num]);
    ShowFrame(-1);
    if (state != "none" && state != "use" && state != "up") {
        // A tap: select another box, or cycle the selected one through close-up and deselect.
        if (box_num != pre_item_state)
            state = "use";
        else if (item_state == box_state[box_num] + "_up")
            state = "none";
        else
            state = "up";
    }
    if (state == "none") {
        item_state.clear();
        pre_item_state = -1;
        return;
    }
    item_state = box_state[box_num] + (state == "use" ? "_use" : "_up");
    ShowFrame(box_num);
    pre_item_state = box_num;
}

// Forgets the names and the selection only; sprites and colliders stay as they are, and
// ItemAllReset switches those off as well.
void ItemManager::ItemStateReset() {
    ShowFrame(-1);
    item_state.clear();
    pre_item_state = -1;
    for (std::string& s : box_state) s = "none";
}

void ItemManager::ItemAllReset() {
    ItemStateReset();
    for (int i = 0; i < BoxCount(); ++i) {
        if (item_sprite[i]) item_sprite[i]->enabled = false;
        SetBoxCollider(i, false);
    }
}

// A substring test: "item_gear" finds a held "item_gear_01".
bool ItemManager::ItemHaving(const std::string& item_name) const {
    for (const std::string& s : box_state)
        if (platform::Contains(s, item_name)) return true;
    return false;
}

void ItemManager::ItemBtnActive(bool active) {
    for (GameObject* cover : item_blocker)
        if (cover) cover->SetActive(!active);
}

}  // namespace game
