// The list of ad configuration file names announced by the escape-game server
// (game folder + "/json/jsoncheck.php"): names separated by commas.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Routine.h"

namespace ads {

class JsonCheck {
public:
    // The names of the last good answer.
    static const std::vector<std::string>& Data() { return jsonreads; }
    // The last request failed, or its answer was not a list of names.
    static inline bool IsError = false;

    // Fetches the list; on any failure IsError is set and the names stay as they were.
    static platform::Routine IRequestWWW();
    // Replaces the names with the non-empty pieces of `value` between commas, untrimmed.
    static void StringShaping(std::string_view value);
    // The server's address of the list.
    static std::string Url();

private:
    static inline std::vector<std::string> jsonreads;
};

}  // namespace ads
