// The ad answers and files: the ad settings asset, the two ad configuration files as their
// readers take them, the server's file list and its version answer. A file of the wrong shape
// may only be refused: nlohmann's own exceptions are the refusal FromJson turns into its error.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "FuzzSupport.h"
#include "ads/ActDataAsset.h"
#include "ads/BannerTagData.h"
#include "ads/JsonCheck.h"
#include "ads/WebViewData.h"
#include "platform/core/StringUtil.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::Text(data, size);

    ads::ActDataAsset asset;
    std::string error;
    if (ads::ActDataAsset::Parse(text, asset, error)) {
        for (const auto& row : asset.GetDatas()) {
            FUZZ_CHECK(asset.HasKey(row.Key()));
            (void)ads::ActDataAsset::ConvertInt(row.Value());
            (void)ads::ActDataAsset::ConvertFloat(row.Value());
            (void)ads::ActDataAsset::ConvertBool(row.Value());
        }
    } else {
        FUZZ_CHECK(!error.empty());
    }

    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (!doc.is_discarded()) {
        try {
            (void)doc.get<ads::BannerTagData>();
        } catch (const nlohmann::json::exception&) {
        }
        try {
            const auto view = doc.get<ads::WebViewData>();
            for (const auto& b : view.TopBanners()) (void)b.Type();
        } catch (const nlohmann::json::exception&) {
        }
    }

    ads::JsonCheck::StringShaping(text);
    for (const std::string& name : ads::JsonCheck::Data()) FUZZ_CHECK(!name.empty());
    (void)platform::ParseInt(text);
    return 0;
}
