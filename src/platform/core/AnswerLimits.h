// Limits on what is parsed from outside the app (server answers, downloaded files): a size and a
// nesting depth, checked before a parser builds a tree. A hostile answer is otherwise only
// bounded by the web client's body cap, and a deep tree of a few megabytes costs hundreds of
// megabytes and seconds on the main thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

struct AnswerLimits {
    std::size_t max_bytes;
    int max_depth;  // arrays and objects (JSON) or elements (XML) inside each other
};

// Empty when `text` is within `limits`, else what is wrong with it. A single scan that allocates
// nothing: strings are skipped with their escapes, so brackets inside them do not count.
std::string CheckJsonLimits(std::string_view text, const AnswerLimits& limits);
// The size alone, for answers whose depth their parser checks (XML).
std::string CheckSizeLimit(std::string_view text, const AnswerLimits& limits);

}  // namespace platform
