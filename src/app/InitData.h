// The app server's answer to the init request: a JSON object of seven text members.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/AnswerLimits.h"

namespace app {

struct InitData {
    std::string apply;
    std::string attribution;
    std::string jisha_webview;
    std::string pause_limit_secound;
    std::string menu_limit_secound;
    std::string menu_limit_count;
    std::string ads_kidou;

    // Seven short texts: anything much larger or deeper is refused before it is parsed.
    static constexpr platform::AnswerLimits LIMITS{64 * 1024, 8};

    // False with a reason when the text is not a JSON object, a member present is not a text,
    // or the text is past LIMITS.
    // Missing members stay empty (the number conversions that follow refuse them).
    static bool Parse(std::string_view text, InitData& out, std::string& error);
};

}  // namespace app
