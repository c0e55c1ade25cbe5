#include "ads/BannerTagData.h"

#include <nlohmann/json.hpp>

namespace ads {

void from_json(const nlohmann::json& j, BannerTagData& out) {
    if (!j.is_object()) throw nlohmann::json::type_error::create(302, "not an object", &j);
    auto list = [&](const char* field, std::vector<std::string>& v) {
        v.clear();
        if (auto it = j.find(field); it != j.end()) v = it->get<std::vector<std::string>>();
    };
    list("tops", out.tops);
    list("bottoms", out.bottoms);
    list("upbottoms", out.upbottoms);
    list("rectans", out.rectans);
}

}  // namespace ads
