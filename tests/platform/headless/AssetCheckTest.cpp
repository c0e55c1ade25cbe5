// The asset check names a bad extend or instance by the file and line it is written on and the
// path of the node it was to change, as it does every other problem of a scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Paths.h"
#include "platform/headless/AssetCheck.h"
#include "support/EngineFixture.h"

using namespace platform;

class AssetCheckTest : public testing_support::EngineFixture {};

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
