// The settings files: config/default.ini and the player's settings.ini (NAME = VALUE lines),
// read as the start-up reads them, then every value through the typed getters and the settings
// the demo ad network takes from them. Secrets stay masked whatever their names look like.
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>

#include "FuzzSupport.h"
#include "platform/core/Config.h"
#include "platform/core/StringUtil.h"
#include "platform/services/AdNetwork.h"
#include "storage/Crypt.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = (fuzz::Scratch() / "settings.ini").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    platform::Config config;
    std::string error;
    if (!config.LoadFile(path, &error)) {
        FUZZ_CHECK(error.rfind(path + ":", 0) == 0);
        return 0;
    }
    for (const auto& [name, shown] : config.Describe()) {
        if (platform::Config::IsSecret(name)) FUZZ_CHECK(shown == "********");
        (void)config.GetInt(name, 0);
        (void)config.GetBool(name, false);
        const double f = config.GetFloat(name, 0.5);
        (void)f;
    }
    // Every line once more as a --set override.
    for (const std::string& line : platform::Split(std::string(fuzz::Text(data, size)), '\n'))
        (void)config.ApplyOverride(line);
    const auto ads = platform::AdNetwork::Settings::FromConfig(config);
    FUZZ_CHECK(ads.fill_rate >= 0 && ads.fill_rate <= 1);
    FUZZ_CHECK(ads.load_delay >= 0 && ads.video_seconds >= 0 && ads.fail_loads >= 0);
    (void)storage::Crypt::KeysFrom(config);
    return 0;
}
