/*
 * Turns the JSON text of the banner layout into a WebViewData. FromJsonText checks the text
 * against the limits, parses it and hands the tree to the from_json overloads, which
 * nlohmann::json finds by argument-dependent lookup: one reads the four lists, the other a single
 * banner. An error in one banner leaves as an exception, so the caller gets a whole layout or
 * none.
 */
#include "ads/WebViewData.h"

#include <array>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "ads/AdDataUtility.h"
#include "platform/core/AnswerLimits.h"

namespace ads {

void from_json(const nlohmann::json& j, WebViewData::BannerData& out);

namespace {

// In these tables the index is the enumerator's value, because ReadMember casts it to the
// enumeration; a new member needs its name at the matching position.
constexpr std::array<const char*, 5> POINT_NAMES{"TOP_CENTER", "TOP_CENTER_HALF", "MIDDLE_CENTER",
                                                 "BOTTOM_CENTER_HALF", "BOTTOM_CENTER"};
constexpr std::array<const char*, 4> SIZE_NAMES{"SIZE_320x50", "SIZE_320x100", "SIZE_300x100",
                                                "SIZE_300x250"};
constexpr std::array<const char*, 12> TYPE_NAMES{"Normal", "UpScreen", "Other1", "Other2",
                                                 "Other3", "Other4",   "Other5", "Other6",
                                                 "Other7", "Other8",   "Other9", "Other10"};

// A member written as its number or its name.
template <class E, std::size_t N>
E ReadMember(const nlohmann::json& j, const char* field, const std::array<const char*, N>& names) {
    auto it = j.find(field);
    // A missing member takes value 0: no "size" gives SIZE_320x50.
    if (it == j.end()) return E{};
    if (it->is_number_integer()) {
        auto n = it->get<long long>();
        // For "point", 4 gives BOTTOM_CENTER, while 5 or -1 falls through to the throw below.
        if (n >= 0 && n < static_cast<long long>(N)) return static_cast<E>(n);
    } else if (it->is_string()) {
        for (std::size_t i = 0; i < N; ++i)
            if (it->get<std::string>() == names[i]) return static_cast<E>(i);
    }
    throw nlohmann::json::other_error::create(
        501, std::string("\"") + field + "\" is not a member: " + it->dump(), nullptr);
}

void ReadList(const nlohmann::json& j, const char* field,
              std::vector<WebViewData::BannerData>& out) {
    out.clear();
    if (auto it = j.find(field); it != j.end())
        out = it->get<std::vector<WebViewData::BannerData>>();
}

}  // namespace

std::string WebViewData::BannerData::Type() const {
    auto i = static_cast<std::size_t>(type);
    return i < TYPE_NAMES.size() ? TYPE_NAMES[i] : std::to_string(i);
}

void from_json(const nlohmann::json& j, WebViewData::BannerData& out) {
    // The one member a banner must have; at() throws when it is missing.
    out.calltag = j.at("calltag").get<std::string>();
    out.point = ReadMember<BannerPoint>(j, "point", POINT_NAMES);
    out.size = ReadMember<BannerSize>(j, "size", SIZE_NAMES);
    out.type = ReadMember<BannerType>(j, "type", TYPE_NAMES);
}

void from_json(const nlohmann::json& j, WebViewData& out) {
    // On a value that is not an object, find() reports nothing found, so without this check an
    // array or a number would read as four empty lists.
    if (!j.is_object()) throw nlohmann::json::type_error::create(302, "not an object", &j);
    ReadList(j, "topbanners", out.topbanners);
    ReadList(j, "bottombanners", out.bottombanners);
    ReadList(j, "up_bottombanners", out.up_bottombanners);
    ReadList(j, "rectangles", out.rectangles);
}

}  // namespace ads

namespace ads {

WebViewData WebViewData::FromJsonText(std::string_view text) {
    if (std::string error = platform::CheckJsonLimits(text, AdDataUtility::JsonLimits());
        !error.empty())
        throw std::length_error(error);
    return nlohmann::json::parse(text).get<WebViewData>();
}

}  // namespace ads
