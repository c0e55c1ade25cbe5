/*
 * Checks the size and bracket depth of an answer without building a tree. An empty result means
 * within limits. The JSON scan does not validate syntax; it only tracks strings and open brackets.
 */
#include "platform/core/AnswerLimits.h"

namespace platform {

std::string CheckSizeLimit(std::string_view text, const AnswerLimits& limits) {
    if (text.size() <= limits.max_bytes) return {};
    return "answer of " + std::to_string(text.size()) + " bytes, more than " +
           std::to_string(limits.max_bytes);
}

std::string CheckJsonLimits(std::string_view text, const AnswerLimits& limits) {
    // Size goes first, so the scan below never runs over an oversized text.
    if (std::string error = CheckSizeLimit(text, limits); !error.empty()) return error;
    int depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\')
                ++i;  // the escaped character, a quote included
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            // Counts open levels, not brackets: with a limit of 2, "[][][]" passes and "[[[" is
            // refused at the third.
            if (++depth > limits.max_depth)
                return "nested deeper than " + std::to_string(limits.max_depth) + " levels";
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;  // an unbalanced close is the parser's to refuse
        }
    }
    return {};
}

}  // namespace platform
