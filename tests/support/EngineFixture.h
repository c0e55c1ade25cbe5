// A headless engine with a scene loaded from text, and helpers to tap and run frames, so a test
// reads like a short script.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Paths.h"
#include "platform/headless/ScriptRunner.h"
#include "platform/scene/Engine.h"

namespace testing_support {

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Paths::SetAssetsDir(std::filesystem::path(ESCAPE_SOURCE_DIR) / "assets");
        platform::EngineOptions options;
        options.random_seed = 1234;
        engine = std::make_unique<platform::Engine>(options);
    }
    void TearDown() override { engine.reset(); }

    // Loads `text` as the scene `name`; fails the test with the loader's messages on error.
    void Load(const std::string& text, const std::string& name = "Fixture", bool additive = false) {
        std::vector<platform::SceneError> errors;
        bool ok = engine->LoadSceneFromText(name, text, additive, &errors);
        std::string all;
        for (auto& e : errors) all += e.Format() + "\n";
        ASSERT_TRUE(ok) << all;
    }
    std::vector<platform::SceneError> LoadErrors(const std::string& text) {
        std::vector<platform::SceneError> errors;
        EXPECT_FALSE(engine->LoadSceneFromText("Broken", text, false, &errors));
        return errors;
    }
    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) engine->Frame(1.0 / 60.0);
    }
    void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }
    // Press on one frame, release on the next.
    void TapAt(float x, float y) {
        engine->GetInput().PushPointerDown({x, y});
        Frames();
        engine->GetInput().PushPointerUp({x, y});
        Frames();
    }
    void Tap(const std::string& name) {
        platform::GameObject* o = engine->Find(name);
        ASSERT_NE(o, nullptr) << name;
        platform::Vec2 p;
        ASSERT_TRUE(engine->ColliderScreenPoint(*o, p)) << name;
        TapAt(p.x, p.y);
    }
    platform::GameObject* Obj(const std::string& name) { return engine->Find(name, false); }

    std::unique_ptr<platform::Engine> engine;
};

}  // namespace testing_support
