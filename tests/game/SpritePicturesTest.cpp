// The game's own picture-naming fields are checked for their pictures like the renderers': the
// picture lists of the two switchers and the item table's names (each item's name is the
// picture of its item box).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Paths.h"
#include "platform/headless/AssetCheck.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace {

using testing_support::WriteFile;

// Writes a throwaway assets folder with three pictures and two small scenes, points the platform's
// asset path at it, runs the asset check over it and compares the missing-picture messages with an
// exact list. The asset path is static state shared with whatever runs next in the process, so the
// fixture sets it back when the test ends.
class SpritePictures : public testing_support::EngineFixture {
protected:
    void TearDown() override {
        // The test leaves the path on a temporary folder, so a later test would look for its
        // scenes there without this.
        platform::Paths::SetAssetsDir(std::filesystem::path(ESCAPE_SOURCE_DIR) / "assets");
        EngineFixture::TearDown();
    }
};

TEST_F(SpritePictures, TheSwitchersListsAndTheItemTableNeedTheirPictures) {
    testing_support::TempDir dir("escape-sprite-pictures");
    ASSERT_FALSE(dir.Path().empty());
    const std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\" viewBox=\"0 0 4 "
        "4\"/>\n";
    for (const char* name : {"lamp_on", "lamp_off", "item_lamp"})
        WriteFile(dir.Path() / "sprites" / (std::string(name) + ".svg"), svg);
    WriteFile(dir.Path() / "scenes" / "Room.scene",
              "node Lamp {\n"
              "    SpriteRenderer sprite=\"lamp_on\"\n"
              "    SpriteController sprite=@. sprites=[\"lamp_on\", \"lamp_off\", \"lamp_lit\"]\n"
              "}\n"
              "node Plate layer=ui {\n"
              "    UISprite sprite=\"lamp_on\"\n"
              "    UI_SpriteController sprite=@. sprites=[\"plate_gold\"]\n"
              "}\n"
              "node Items {\n"
              "    ItemManager item_setting={ data=[\n"
              "        { sprite_name=\"item_lamp\" text=\"A lamp.\" }\n"
              "        { sprite_name=\"item_wick\" text=\"A wick.\" }\n"
              "    ] }\n"
              "}\n");
    // Names just the pictures written above, so a message about Drawn.scene would be a false alarm
    // and break the comparison.
    WriteFile(
        dir.Path() / "scenes" / "Drawn.scene",
        "node Lamp {\n"
        "    SpriteRenderer sprite=\"lamp_off\"\n"
        "    SpriteController sprite=@. sprites=[\"lamp_on\", \"lamp_off\"]\n"
        "}\n"
        "node Items { ItemManager item_setting={ data=[ { sprite_name=\"item_lamp\" } ] } }\n");
    platform::Paths::SetAssetsDir(dir.Path());
    std::vector<std::string> missing;
    // Other complaints about these bare scenes are dropped, so the comparison rests on picture
    // messages alone.
    for (const std::string& p : platform::AssetCheck::RunAll(*engine))
        if (p.find("no picture") != std::string::npos) missing.push_back(p);
    // The order counts too, and indices start at 0: sprites[2] is the third entry, lamp_lit.
    const std::vector<std::string> expected = {
        "Room.scene:3: node 'Lamp' field 'SpriteController.sprites[2]': no picture for sprite "
        "'lamp_lit' (sprites/lamp_lit.svg or .png)",
        "Room.scene:7: node 'Plate' field 'UI_SpriteController.sprites[0]': no picture for "
        "sprite 'plate_gold' (sprites/plate_gold.svg or .png)",
        "Room.scene:12: node 'Items' field 'ItemManager.item_setting.data[1].sprite_name': no "
        "picture for sprite 'item_wick' (sprites/item_wick.svg or .png)",
    };
    EXPECT_EQ(missing, expected);
}

}  // namespace
