/*
 * Pins down the text cipher from both ends: known ciphertexts fix its exact output, round trips
 * and rejected inputs fix its behaviour. A text is padded with zeros to whole 32-byte blocks,
 * enciphered in CBC and written as Base64; decryption runs the other way and drops the trailing
 * zeros. Successful encryptions go through Enc, which turns an error into a test failure, while
 * the error cases call Crypt directly to compare the CryptError. The last cases cover reading the
 * key pair from a Config and the wording of the errors.
 */
#include "storage/Crypt.h"

#include <gtest/gtest.h>

#include "platform/core/Config.h"
#include "storage/Base64.h"

namespace {

using storage::Crypt;
using storage::CryptError;
using storage::CryptKeys;

// The development pair (config/default.ini); the expected texts below were made with
// libmcrypt's rijndael-256 in CBC mode over the zero-padded text, an implementation independent
// of ours, so they pin the wire format even where libmcrypt is not installed.
const CryptKeys DEV_KEYS{"dev-only-crypt-key-0123456789abc", "dev-only-crypt-iv-0123456789abcd"};

// A failed encryption is recorded and yields an empty string, so the calling test goes on without
// reading a missing value. The streamed message is evaluated only on failure, when error() has
// something to return.
std::string Enc(std::string_view text, const CryptKeys& keys = DEV_KEYS) {
    auto result = Crypt::Encrypt(text, keys);
    EXPECT_TRUE(result) << storage::CryptErrorMessage(result.error());
    return result ? *result : std::string();
}

std::size_t CipherBytes(const std::string& base64) {
    auto bytes = storage::Base64::Decode(base64);
    EXPECT_TRUE(bytes);
    return bytes ? bytes->size() : 0;
}

// 22 bytes are padded to 32. Base64 turns 32 bytes into 11 groups of 4 characters, and the last
// group holds just 2 bytes, hence 44 characters with a single '='.
TEST(CryptTest, CookieIsOneBlockOf44Base64Characters) {
    const std::string cookie = "sm0123456789abcdef0123";  // "sm" + 20 hexadecimal digits
    ASSERT_EQ(cookie.size(), 22u);
    const std::string stored = Enc(cookie);
    EXPECT_EQ(stored, "iqoCHmkFZYRnsvCjyvYY4eW/zx3PD0sBvfft0bayH8E=");
    EXPECT_EQ(stored.size(), 44u);
    EXPECT_EQ(stored.back(), '=');
    EXPECT_EQ(CipherBytes(stored), 32u);
}

// A full block gets no extra padding block, unlike PKCS#7, which would make 64 bytes here.
TEST(CryptTest, ThirtyTwoCharactersAreExactlyOneBlock) {
    const std::string text = "The quick brown fox jumps over t";
    ASSERT_EQ(text.size(), 32u);
    const std::string out = Enc(text);
    EXPECT_EQ(out, "8URB/jUy2+SkIydXJIfM2fm+WCetCFLDpzsC7x75LcM=");
    EXPECT_EQ(CipherBytes(out), 32u);
}

// One byte past the block costs a whole second block: 64 bytes, or 88 Base64 characters ending in
// "==". The prefix comparison stops at 42 characters because they carry 252 bits, all from the
// first block; the 43rd mixes its last 4 bits with 2 bits of the next block.
TEST(CryptTest, ThirtyThreeCharactersAreTwoBlocks) {
    const std::string text = "The quick brown fox jumps over th";
    const std::string out = Enc(text);
    EXPECT_EQ(out,
              "8URB/jUy2+SkIydXJIfM2fm+WCetCFLDpzsC7x75LcMd5yyPoXR2tBbSYfVJ1yOb5VlGivXyN6bJxxkAryMu"
              "ig==");
    EXPECT_EQ(CipherBytes(out), 64u);
    // CBC: the first block depends only on the first 32 bytes.
    EXPECT_EQ(out.substr(0, 42), Enc(text.substr(0, 32)).substr(0, 42));
}

// Five characters of 3 bytes each make 15 bytes, so padding counts bytes, not characters.
TEST(CryptTest, EncodesTheTextAsUtf8) {
    EXPECT_EQ(Enc("脱出ゲーム"), "KxdKRqvyi9ea+BG0rxj2A6Vt5JaJ64Nw5yhzb5OsN1w=");
    auto back = Crypt::Decrypt("KxdKRqvyi9ea+BG0rxj2A6Vt5JaJ64Nw5yhzb5OsN1w=", DEV_KEYS);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, "脱出ゲーム");
}

// Zero bytes are already a whole number of blocks, so nothing is enciphered and both directions
// succeed with an empty text.
TEST(CryptTest, EmptyTextGivesEmptyText) {
    EXPECT_EQ(Enc(""), "");
    auto back = Crypt::Decrypt("", DEV_KEYS);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, "");
}

TEST(CryptTest, RoundTripsTextsOfEveryLengthAroundTheBlocks) {
    std::string text;
    // The text grows at the end of the loop, so it holds exactly n characters when checked; 0 to
    // 100 crosses the block edges at 32, 64 and 96.
    for (int n = 0; n <= 100; ++n) {
        auto back = Crypt::Decrypt(Enc(text), DEV_KEYS);
        ASSERT_TRUE(back) << "length " << n;
        EXPECT_EQ(*back, text) << "length " << n;
        // Rounds up to whole blocks: 32 gives 63 / 32 * 32 = 32, 33 gives 64 / 32 * 32 = 64, and 0
        // stays 0.
        EXPECT_EQ(CipherBytes(Enc(text)), (text.size() + 31) / 32 * 32);
        text += static_cast<char>('a' + n % 26);
    }
}

TEST(CryptTest, TrailingNulsAreLostAndInnerOnesKept) {
    // The explicit length is needed, since a plain literal would end at its first NUL.
    const std::string trailing("abc\0\0", 5);
    EXPECT_EQ(Enc(trailing), Enc("abc"));  // zero padding cannot tell them apart
    auto back = Crypt::Decrypt(Enc(trailing), DEV_KEYS);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, "abc");

    const std::string inner("a\0b", 3);
    back = Crypt::Decrypt(Enc(inner), DEV_KEYS);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, inner);

    // 40 NULs fill two blocks, so the stripping has to run back across a block boundary and may
    // leave nothing.
    const std::string only_nuls(40, '\0');
    back = Crypt::Decrypt(Enc(only_nuls), DEV_KEYS);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, "");
}

TEST(CryptTest, DecryptRejectsBadBase64) {
    const std::string good = Enc("sm0123456789abcdef0123");
    // The variant with '*' keeps the valid length of 44, so only the alphabet check can catch it;
    // cutting to 43 or adding one character breaks the multiple of 4.
    for (const std::string& bad :
         {good.substr(0, 43), good + "=", good + "\n", " " + good, std::string("not base64!"),
          good.substr(0, 20) + "*" + good.substr(21)}) {
        auto result = Crypt::Decrypt(bad, DEV_KEYS);
        ASSERT_FALSE(result) << "accepted '" << bad << "'";
        EXPECT_EQ(result.error(), CryptError::BadBase64);
    }
}

TEST(CryptTest, DecryptRejectsLengthsThatAreNotWholeBlocks) {
    // Valid Base64 whose decoded length is the sole fault. 16 and 48 would be whole blocks for a
    // 128-bit block cipher, but not for this 32-byte one.
    for (std::size_t n : {1u, 16u, 31u, 33u, 48u, 63u}) {
        const std::string text = storage::Base64::Encode(std::vector<std::uint8_t>(n, 0x41));
        auto result = Crypt::Decrypt(text, DEV_KEYS);
        ASSERT_FALSE(result) << n << " bytes accepted";
        EXPECT_EQ(result.error(), CryptError::BadLength);
    }
}

TEST(CryptTest, KeyAndIvMustBe32Bytes) {
    const std::string key = DEV_KEYS.key, iv = DEV_KEYS.iv;
    // One byte short, one byte long, and empty. An empty key passed directly is KeyWrongLength;
    // KeyNotSet is what KeysFrom reports for an absent setting.
    for (const CryptKeys& keys :
         {CryptKeys{key.substr(1), iv}, CryptKeys{key + "x", iv}, CryptKeys{"", iv}}) {
        auto e = Crypt::Encrypt("abc", keys);
        ASSERT_FALSE(e);
        EXPECT_EQ(e.error(), CryptError::KeyWrongLength);
        // The ciphertext is made with the good pair, so the key is the only thing wrong.
        auto d = Crypt::Decrypt(Enc("abc"), keys);
        ASSERT_FALSE(d);
        EXPECT_EQ(d.error(), CryptError::KeyWrongLength);
    }
    for (const CryptKeys& keys : {CryptKeys{key, iv.substr(1)}, CryptKeys{key, iv + "x"}}) {
        auto e = Crypt::Encrypt("abc", keys);
        ASSERT_FALSE(e);
        EXPECT_EQ(e.error(), CryptError::IvWrongLength);
    }
}

TEST(CryptTest, DifferentKeyOrIvGivesDifferentCiphertext) {
    const std::string base = Enc("sm0123456789abcdef0123");
    CryptKeys other_key = DEV_KEYS;
    // Changes a single letter's case, at the first key byte here and at the last IV byte below, so
    // both ends must reach the cipher.
    other_key.key[0] = 'D';
    CryptKeys other_iv = DEV_KEYS;
    other_iv.iv[31] = 'D';
    EXPECT_NE(Enc("sm0123456789abcdef0123", other_key), base);
    EXPECT_NE(Enc("sm0123456789abcdef0123", other_iv), base);
}

// The settings are added one at a time to the same Config. With both absent the key is reported
// first, so the order of the checks is part of what is tested.
TEST(CryptTest, KeysComeFromTheSettings) {
    platform::Config config;
    auto missing = Crypt::KeysFrom(config);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), CryptError::KeyNotSet);

    config.Set("crypt.key", DEV_KEYS.key);
    missing = Crypt::KeysFrom(config);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), CryptError::IvNotSet);

    // Nine bytes: a wrong length is already refused when the settings are read, before anything is
    // encrypted.
    config.Set("crypt.iv", "too short");
    auto short_iv = Crypt::KeysFrom(config);
    ASSERT_FALSE(short_iv);
    EXPECT_EQ(short_iv.error(), CryptError::IvWrongLength);

    config.Set("crypt.iv", DEV_KEYS.iv);
    auto keys = Crypt::KeysFrom(config);
    ASSERT_TRUE(keys);
    EXPECT_EQ(keys->key, DEV_KEYS.key);
    EXPECT_EQ(keys->iv, DEV_KEYS.iv);
}

TEST(CryptTest, ErrorMessagesNameTheSettingButNeverTheValue) {
    // The list is written by hand, so a new CryptError must be added here to be covered.
    for (CryptError e : {CryptError::KeyNotSet, CryptError::KeyWrongLength, CryptError::IvNotSet,
                         CryptError::IvWrongLength, CryptError::BadBase64, CryptError::BadLength}) {
        const std::string_view message = storage::CryptErrorMessage(e);
        EXPECT_FALSE(message.empty());
        EXPECT_EQ(message.find(DEV_KEYS.key), std::string_view::npos);
        EXPECT_EQ(message.find(DEV_KEYS.iv), std::string_view::npos);
    }
    EXPECT_NE(storage::CryptErrorMessage(CryptError::KeyWrongLength).find("crypt.key"),
              std::string_view::npos);
    EXPECT_NE(storage::CryptErrorMessage(CryptError::IvNotSet).find("crypt.iv"),
              std::string_view::npos);
}

}  // namespace
