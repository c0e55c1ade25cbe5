// Loading a scene file into a running engine, with every component of the game registered, and
// playing its first frames: the loader's binding of fields, references and events, then the
// components' start. The app's own configuration is booted once, with its servers pointed at a
// closed loopback port so that nothing a scene asks for leaves the machine or waits long.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "app/RemoteSettingsLink.h"
#include "platform/core/Bootstrap.h"
#include "platform/core/Config.h"
#include "platform/scene/Engine.h"
#include "platform/services/WebClient.h"

namespace {
constexpr int FRAMES = 4;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Init();
    platform::BootOptions boot;
    boot.data_dir = (fuzz::Scratch() / "data").string();
    boot.overrides = {"audio.device=none",
                      "DOMAIN=127.0.0.1:9",
                      "server.primary_root=http://127.0.0.1:9/",
                      "server.fallback_root=http://127.0.0.1:9/",
                      "questionnaire.url=http://127.0.0.1:9/q.txt",
                      "random.seed=1"};
    std::string error;
    if (!platform::Boot(boot, error, true)) {
        std::fprintf(stderr, "boot: %s\n", error.c_str());
        std::abort();
    }
    platform::Log::CloseFile();
    platform::Log::SetStderrLevel(platform::LogLevel::Error);
    app::LinkRemoteSettings();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        platform::EngineOptions options;
        options.random_seed = 1;
        platform::Engine engine(options);
        engine.AddFrameHook([](double) { platform::WebClient::App().Poll(); });
        std::vector<platform::SceneError> errors;
        const bool ok =
            engine.LoadSceneFromText("Fuzz", std::string(fuzz::Text(data, size)), false, &errors);
        FUZZ_CHECK(ok == errors.empty());
        if (ok) {
            for (int i = 0; i < FRAMES; ++i) engine.Frame(1.0 / 60.0);
        }
    }
    // What the scene asked of the network ends here (refused at once), not in a later input.
    for (int i = 0; i < 100 && platform::WebClient::App().PendingCount() > 0; ++i)
        platform::WebClient::App().Poll();
    return 0;
}
