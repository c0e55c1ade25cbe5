// The asset check names a bad extend or instance by the file and line it is written on and the
// path of the node it was to change, as it does every other problem of a scene, and so it names
// every sprite name given without a picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Paths.h"
#include "platform/headless/AssetCheck.h"
#include "support/EngineFixture.h"

using namespace platform;

class AssetCheckTest : public testing_support::EngineFixture {
protected:
    void TearDown() override {
        Paths::SetAssetsDir(std::filesystem::path(ESCAPE_SOURCE_DIR) / "assets");
        EngineFixture::TearDown();
    }
};

TEST_F(AssetCheckTest, NamesFileLineAndPathOfBadExtendsInstancesAndPrefabs) {
    Paths::SetAssetsDir(std::filesystem::path(ESCAPE_SOURCE_DIR) / "tests/fixtures/broken");
    std::string all;
    for (auto& p : AssetCheck::RunAll(*engine)) all += p + "\n";
    for (const char* part : {
             "BadExtend.scene:3: node 'Base/Nope': no node at this path to extend",
             "BadExtend.scene:4: node 'Base/Door' field 'SpriteRenderer.sprite': expected a "
             "quoted text, got 3",
             "BadExtend.scene:5: node 'Base/Door' field 'BoxCollider.wobble': unknown field",
             "BadExtend.scene:6: prefab 'prefabs/Missing.scene' does not exist",
             "BadExtend.scene:7: node 'K': the node has no UIButton to change",
             "prefabs/TwoRoots.scene: a prefab holds one root node, this one holds 2",
         })
        EXPECT_NE(all.find(part), std::string::npos) << part << "\n" << all;
    EXPECT_EQ(all.find("Fine.scene"), std::string::npos) << all;
    EXPECT_EQ(all.find("Knob.scene"), std::string::npos) << "a sound prefab\n" << all;
}

// Every sprite name a scene gives needs its picture in sprites/: one line per name written
// without one, at the file and line that write it (a fragment's once, with the scenes using it),
// whether a renderer, a UI sprite, a movie's frame list, an extend or an instance gives it. A
// scene whose names all have an SVG or a PNG, or give none (a plain colour), is not named.
TEST_F(AssetCheckTest, NamesEverySpriteWithoutAPicture) {
    Paths::SetAssetsDir(std::filesystem::path(ESCAPE_SOURCE_DIR) / "tests/fixtures/pictures");
    std::vector<std::string> missing;
    for (auto& p : AssetCheck::RunAll(*engine))
        if (p.find("no picture") != std::string::npos) missing.push_back(p);
    auto line = [](const std::string& where, const std::string& field, const std::string& name) {
        return where + " field '" + field + "': no picture for sprite '" + name + "' (sprites/" +
               name + ".svg or .png)";
    };
    const std::vector<std::string> expected = {
        line("fragments/shared.frag:3: node 'Shared/Rug'", "SpriteRenderer.sprite", "rug") +
            " (in AlsoShared.scene, Undrawn.scene)",
        line("Undrawn.scene:11: node 'Room'", "SpriteRenderer.sprite", "wall_dark"),
        line("Undrawn.scene:5: node 'Room/Door'", "SpriteRenderer.sprite", "door"),
        line("Undrawn.scene:6: node 'Room/Label'", "UISprite.sprite", "label_plate"),
        line("Undrawn.scene:7: node 'Room/Film'", "MoviePlayer.frames[1]", "frame_9"),
        // The renderer never looks outside the sprites folder, so neither does the check.
        line("Undrawn.scene:8: node 'Room/Escape'", "SpriteRenderer.sprite", "../outside"),
        line("Undrawn.scene:9: node 'Room/Lamp'", "SpriteRenderer.sprite", "lamp_broken"),
        line("prefabs/Lamp.scene:2: node 'Lamp'", "SpriteRenderer.sprite", "lamp_off"),
    };
    EXPECT_EQ(missing, expected);
}

// A folder of assets without any sprites folder is a fixture drawn in placeholders throughout.
TEST_F(AssetCheckTest, AFolderWithoutPicturesIsNotCheckedForThem) {
    Paths::SetAssetsDir(std::filesystem::path(ESCAPE_SOURCE_DIR) / "tests/fixtures/broken");
    ASSERT_FALSE(std::filesystem::exists(Paths::AssetsDir() / "sprites"));
    for (auto& p : AssetCheck::RunAll(*engine))
        EXPECT_EQ(p.find("no picture"), std::string::npos) << p;
}
