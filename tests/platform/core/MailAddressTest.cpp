// The check that keeps a mail address setting from carrying more than one plain recipient into
// the mailto address given to the mail program.
#include "platform/core/MailAddress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(MailAddress, OnlyOnePlainRecipientPasses) {
    struct Case {
        std::string address;
        bool plain;
    };
    const std::vector<Case> cases = {
        {"support@quillon.example", true},
        {"first.last+escape@mail.quillon-games.co.jp", true},
        {"a_b-c@x.io", true},
        // What the mail program would read as more than the address.
        {"support@quillon.example?body=hello", false},
        {"support@quillon.example?attach=/home/player/.ssh/id_rsa", false},
        {"support@quillon.example&cc=x@y.z", false},
        {"support@quillon.example,other@evil.example", false},
        {"support@quillon.example#frag", false},
        {"support%40quillon.example", false},
        {"sup%3Fport@quillon.example", false},
        {"a@b@quillon.example", false},
        {"support@quillon.example\r\nBcc: x@y.z", false},
        {"support @quillon.example", false},
        {"mailto:support@quillon.example", false},
        // Not an address at all.
        {"", false},
        {"None", false},
        {"@quillon.example", false},
        {"support@", false},
        {"support@localhost", false},
        {".support@quillon.example", false},
        {"-support@quillon.example", false},
        {"sup..port@quillon.example", false},
        {"support@-quillon.example", false},
        {"support@quillon..example", false},
        {"support@quillon.example.", false},
        {"サポート@quillon.example", false},
        {std::string(65, 'a') + "@quillon.example", false},
        {"a@" + std::string(250, 'b') + ".io", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::IsPlainMailAddress(c.address), c.plain) << c.address;
}

}  // namespace
