// The scan that refuses a server answer before a parser builds its tree.
#include "platform/core/AnswerLimits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(AnswerLimits, JsonDepthCountsBracketsOutsideStrings) {
    const platform::AnswerLimits limits{64, 3};
    struct Case {
        std::string text;
        const char* error;  // nullptr: within the limits
    };
    const std::vector<Case> cases = {
        {R"({"a": [{"b": 1}]})", nullptr},
        {R"({"a": [{"b": []}]})", "nested deeper than 3 levels"},
        {R"([[[]],[[]],[[]]])", nullptr},  // siblings do not add up
        {R"({"a": "[[[[[[[["})", nullptr},
        {R"({"a": "\"[[[[[[", "b": 1})", nullptr},  // an escaped quote stays inside the string
        {R"({"a": "\\", "b": [[[[]]]]})", "nested deeper"},  // an escaped backslash ends it
        {"]]]]]][[[", nullptr},  // unbalanced closes are the parser's to refuse
        {std::string(65, ' '), "answer of 65 bytes, more than 64"},
        {std::string(64, ' '), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error = platform::CheckJsonLimits(c.text, limits);
        if (c.error)
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        else
            EXPECT_EQ(error, "");
    }
}

TEST(AnswerLimits, SizeAloneIgnoresTheContent) {
    EXPECT_EQ(platform::CheckSizeLimit("[[[[", {4, 1}), "");
    EXPECT_NE(platform::CheckSizeLimit("12345", {4, 1}), "");
}

}  // namespace
