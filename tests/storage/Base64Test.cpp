#include "storage/Base64.h"

#include <gtest/gtest.h>

#include <random>

#include "storage/CryptTestSupport.h"

namespace {

using storage::Base64;
using storage_test::BytesOf;

TEST(Base64Test, EncodesRfc4648Vectors) {
    EXPECT_EQ(Base64::Encode(BytesOf("")), "");
    EXPECT_EQ(Base64::Encode(BytesOf("f")), "Zg==");
    EXPECT_EQ(Base64::Encode(BytesOf("fo")), "Zm8=");
    EXPECT_EQ(Base64::Encode(BytesOf("foo")), "Zm9v");
    EXPECT_EQ(Base64::Encode(BytesOf("foob")), "Zm9vYg==");
    EXPECT_EQ(Base64::Encode(BytesOf("fooba")), "Zm9vYmE=");
    EXPECT_EQ(Base64::Encode(BytesOf("foobar")), "Zm9vYmFy");
}

TEST(Base64Test, UsesPlusAndSlash) {
    EXPECT_EQ(Base64::Encode(std::vector<std::uint8_t>{0xfb, 0xff, 0xbf}), "+/+/");
    auto decoded = Base64::Decode("+/+/");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, (std::vector<std::uint8_t>{0xfb, 0xff, 0xbf}));
}

TEST(Base64Test, DecodesRfc4648Vectors) {
    for (std::string_view plain : {"", "f", "fo", "foo", "foob", "fooba", "foobar"}) {
        auto decoded = Base64::Decode(Base64::Encode(BytesOf(plain)));
        ASSERT_TRUE(decoded) << plain;
        EXPECT_EQ(*decoded, BytesOf(plain));
    }
}

TEST(Base64Test, RoundTripsRandomBytes) {
    std::mt19937 rng(7);
    for (int n = 0; n < 300; ++n) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(rng() % 100));
        for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
        auto text = Base64::Encode(bytes);
        EXPECT_EQ(text.size() % 4, 0u);
        auto decoded = Base64::Decode(text);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(*decoded, bytes);
    }
}

TEST(Base64Test, RejectsWhatEncodeNeverMakes) {
    for (std::string_view bad : {
             "Zg",        // padding missing
             "Zg=",       // length not a multiple of 4
             "Zm9",       // same, no padding
             "Z===",      // three padding characters
             "====",      // padding only
             "Zg==Zg==",  // padding in the middle
             "Z=g=",      // '=' before a data character
             "Zm9v\n",    // line break
             "Zm9v ",     // trailing space
             " Zm9v",     // leading space
             "Zm 9v",     // inner space
             "Zm9-",      // URL-safe alphabet
             "Zm9_",      // URL-safe alphabet
             "Zh==",      // non-zero bits under the padding
             "Zm9=",      // non-zero bits under the padding
             "Zm\x80v",   // non-ASCII byte
         }) {
        EXPECT_FALSE(Base64::Decode(bad)) << "accepted '" << bad << "'";
    }
    EXPECT_FALSE(Base64::Decode(std::string_view("Zm9v\0\0\0\0", 8))) << "accepted NULs";
}

}  // namespace
