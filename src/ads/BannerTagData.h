// The banner call tags of the ad configuration file "bannertagdata", by banner area. Plain
// data read from the JSON working copy (AdDataUtility::FromJson<BannerTagData>(...)).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ads {

class BannerTagData {
public:
    const std::vector<std::string>& Tops() const { return tops; }
    const std::vector<std::string>& Bottoms() const { return bottoms; }
    const std::vector<std::string>& UpBottoms() const { return upbottoms; }
    const std::vector<std::string>& Rectans() const { return rectans; }

    std::vector<std::string> tops;
    std::vector<std::string> bottoms;
    std::vector<std::string> upbottoms;
    std::vector<std::string> rectans;

    // The file's JSON text read. Missing lists read as empty; text that is not JSON or a value
    // of the wrong kind throws (nlohmann::json::exception), as does text past the limits of
    // AdDataUtility::JsonLimits() (std::length_error).
    static BannerTagData FromJsonText(std::string_view text);
};

}  // namespace ads
