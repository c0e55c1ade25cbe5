/*
 * Turns JSON text into the four banner tag lists: limits are checked first, then the text is
 * parsed and from_json fills the lists.
 */
#include "ads/BannerTagData.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "ads/AdDataUtility.h"
#include "platform/core/AnswerLimits.h"

namespace ads {

// Found by nlohmann's get<BannerTagData>() through the argument's namespace.
void from_json(const nlohmann::json& j, BannerTagData& out) {
    // Without this check an array or number would read as four empty lists, since find on a
    // non-object finds nothing.
    if (!j.is_object()) throw nlohmann::json::type_error::create(302, "not an object", &j);
    auto list = [&](const char* field, std::vector<std::string>& v) {
        // Clearing first drops tags `out` already held when the field is missing.
        v.clear();
        if (auto it = j.find(field); it != j.end()) v = it->get<std::vector<std::string>>();
    };
    list("tops", out.tops);
    list("bottoms", out.bottoms);
    list("upbottoms", out.upbottoms);
    list("rectans", out.rectans);
}

}  // namespace ads

namespace ads {

BannerTagData BannerTagData::FromJsonText(std::string_view text) {
    if (std::string error = platform::CheckJsonLimits(text, AdDataUtility::JsonLimits());
        !error.empty())
        throw std::length_error(error);
    return nlohmann::json::parse(text).get<BannerTagData>();
}

}  // namespace ads
