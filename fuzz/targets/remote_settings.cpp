// The remote settings XML as the settings download reads it: the document parsed, then handed
// to the ad settings table, which takes its rows' values out of it by path. Every value taken
// has its white space removed; a document that lacks a row changes no row.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "ads/ActDataAsset.h"
#include "ads/ActDataUtility.h"
#include "app/RemoteSettingsLink.h"
#include "net/LoadXmlUtility.h"
#include "net/XMLExtension.h"

namespace {
ads::ActDataAsset g_packed;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Init();
    std::string error;
    if (!ads::ActDataUtility::ReadPackedAsset(g_packed, error)) {
        std::fprintf(stderr, "the packed ad settings do not read: %s\n", error.c_str());
        std::abort();
    }
    app::LinkRemoteSettings();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ads::ActDataUtility::SetAsset(g_packed);
    net::LoadXmlUtility::doc.reset();
    net::LoadXmlUtility::XMLAnalysis(fuzz::Text(data, size));

    const auto rows = ads::ActDataUtility::LoadAsset().GetDatas();
    const auto before = g_packed.GetDatas();
    FUZZ_CHECK(rows.size() == before.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].Value() == before[i].Value()) continue;
        FUZZ_CHECK(rows[i].Value().find_first_of(" \t\n") == std::string::npos);
    }

    if (const auto& doc = net::LoadXmlUtility::doc) {
        // The typed readers over the same document, at the paths the rows use and at a list.
        for (const auto& row : before) {
            const std::string path = "settings/" + row.Key();
            (void)net::XMLExtension::IntParse(*doc, path);
            (void)net::XMLExtension::DecimalParse(*doc, path);
            (void)net::XMLExtension::StringParses(*doc, path);
        }
        (void)net::XMLExtension::IntParses(*doc, "settings/game/list");
    }
    return 0;
}
