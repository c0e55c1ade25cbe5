// The app server's init record as the start-up reads it, hostile answers included.
#include "app/InitData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(InitData, ReadsTheSevenTextsAndRefusesWhatIsNotTheRecord) {
    // 4 << 20 is 4194304, so both halves together make 8388608 bytes. The expected message is the
    // one about size, not the one about depth.
    const std::string deep_and_big = std::string(4 << 20, '[') + std::string(4 << 20, ']');
    // Far below the 65536 limit on size, so only the depth check can refuse it.
    const std::string deep_and_small = R"({"apply": [[[[[[[[["1"]]]]]]]]]})";
    struct Case {
        const char* what;
        std::string text;
        // Part of the message that is enough to recognise the refusal.
        const char* error;  // nullptr: read
    };
    // The first row also shows that an unknown member may hold something other than a text, and
    // that absent members of the record are no error.
    const std::vector<Case> cases = {
        {"the record", R"({"apply":"1","ads_kidou":"2","extra":{"a":[1]}})", nullptr},
        {"not an object", R"(["apply"])", "not a JSON object"},
        {"a member that is not a text", R"({"apply": 1})", "'apply' is not a text"},
        {"8 MiB of nesting", deep_and_big, "more than 65536"},
        {"nested past the limit", deep_and_small, "nested deeper than 8 levels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        app::InitData data;
        std::string error;
        const bool read = app::InitData::Parse(c.text, data, error);
        EXPECT_EQ(read, c.error == nullptr) << error;
        if (c.error) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        } else {
            EXPECT_EQ(data.apply, "1");
            EXPECT_EQ(data.ads_kidou, "2");
        }
    }
}

}  // namespace
