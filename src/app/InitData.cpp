/*
 * Checks an answer in three stages, each of which can end with a reason in error: the limits, the
 * JSON syntax, then the type of each known member. Members with other names are ignored.
 */
#include "app/InitData.h"

#include <nlohmann/json.hpp>

#include "platform/core/AnswerLimits.h"

namespace app {

bool InitData::Parse(std::string_view text, InitData& out, std::string& error) {
    if (std::string why = platform::CheckJsonLimits(text, LIMITS); !why.empty()) {
        error = "the init record is refused: " + why;
        return false;
    }
    // The last argument turns exceptions off: broken text gives a discarded value, which is tested
    // below.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "the init record is not a JSON object";
        return false;
    }
    const std::pair<const char*, std::string InitData::*> members[] = {
        {"apply", &InitData::apply},
        {"attribution", &InitData::attribution},
        {"jisha_webview", &InitData::jisha_webview},
        {"pause_limit_secound", &InitData::pause_limit_secound},
        {"menu_limit_secound", &InitData::menu_limit_secound},
        {"menu_limit_count", &InitData::menu_limit_count},
        {"ads_kidou", &InitData::ads_kidou},
    };
    for (auto& [name, member] : members) {
        auto it = doc.find(name);
        if (it == doc.end() || it->is_null()) continue;
        // Numbers are not converted: "ads_kidou": "3" passes, "ads_kidou": 3 is refused. Members
        // earlier in the table may already have been copied to out by then.
        if (!it->is_string()) {
            error = std::string("the member '") + name + "' is not a text";
            return false;
        }
        out.*member = it->get<std::string>();
    }
    return true;
}

}  // namespace app
