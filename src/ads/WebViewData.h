// The in-house ad banner layout of the ad configuration file "webviewdata": which banner (by
// call tag) goes where, in which size. Plain data read from the JSON working copy
// (AdDataUtility::FromJson<WebViewData>("webviewdata")); enumerations are written as numbers
// or as their member names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ads {

enum class BannerPoint {
    TOP_CENTER = 0,
    TOP_CENTER_HALF = 1,
    MIDDLE_CENTER = 2,
    BOTTOM_CENTER_HALF = 3,
    BOTTOM_CENTER = 4
};
enum class BannerSize { SIZE_320x50 = 0, SIZE_320x100 = 1, SIZE_300x100 = 2, SIZE_300x250 = 3 };
enum class BannerType {
    Normal = 0,
    UpScreen = 1,
    Other1,
    Other2,
    Other3,
    Other4,
    Other5,
    Other6,
    Other7,
    Other8,
    Other9,
    Other10
};
// Banner areas as flags.
enum class AdBannerPoint { NONE = 0, TOP = 1, BOTTOM = 2, ALL = 3, UP_BOTTOM = 4 };

class WebViewData {
public:
    class BannerData {
    public:
        std::string calltag;
        BannerPoint point = BannerPoint::TOP_CENTER;
        BannerSize size = BannerSize::SIZE_320x50;
        BannerType type = BannerType::Normal;
        // The member name of `type` ("Normal", "UpScreen", "Other1", ...).
        std::string Type() const;
    };

    const std::vector<BannerData>& TopBanners() const { return topbanners; }
    const std::vector<BannerData>& BottomBanners() const { return bottombanners; }
    const std::vector<BannerData>& UpBottomBanners() const { return up_bottombanners; }
    const std::vector<BannerData>& Rectangles() const { return rectangles; }

    std::vector<BannerData> topbanners;
    std::vector<BannerData> bottombanners;
    std::vector<BannerData> up_bottombanners;
    std::vector<BannerData> rectangles;

    // The file's JSON text read. Missing lists read as empty; text that is not JSON, a value of
    // the wrong kind or an unknown enumeration member throws (nlohmann::json::exception), as
    // does text past the limits of AdDataUtility::JsonLimits() (std::length_error).
    static WebViewData FromJsonText(std::string_view text);
};

}  // namespace ads
