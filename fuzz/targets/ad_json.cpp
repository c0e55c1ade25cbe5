// The ad answers and files: the ad settings asset, the two ad configuration files as their
// readers take them, the server's file list and its version answer. A file of the wrong shape
// may only be refused: nlohmann's own exceptions are the refusal FromJson turns into its error.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "FuzzSupport.h"
#include "ads/ActDataAsset.h"
#include "ads/AdDataUtility.h"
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

    // The two configuration files as their readers take them, and the check a download must
    // pass before it replaces a working copy.
    try {
        (void)ads::BannerTagData::FromJsonText(text);
    } catch (const nlohmann::json::exception&) {
    } catch (const std::length_error&) {
    }
    try {
        const auto view = ads::WebViewData::FromJsonText(text);
        for (const auto& b : view.TopBanners()) (void)b.Type();
    } catch (const nlohmann::json::exception&) {
    } catch (const std::length_error&) {
    }
    for (const char* name : {"bannertagdata", "webviewdata"})
        (void)ads::AdDataUtility::ShapeError(name, text);

    ads::JsonCheck::StringShaping(text);
    for (const std::string& name : ads::JsonCheck::Data()) FUZZ_CHECK(!name.empty());
    (void)platform::ParseInt(text);
    return 0;
}
