// Our Rijndael and Crypt against an independent implementation: libmcrypt's "rijndael-256"
// (Rijndael with 256-bit blocks), in ECB for single blocks and in CBC for whole texts zero-
// padded the way the cookie cipher pads them. Skipped only when the build found no libmcrypt.
#include <gtest/gtest.h>

#include <random>

#include "storage/Base64.h"
#include "storage/Crypt.h"
#include "storage/Rijndael.h"

#ifdef ESCAPE_HAVE_MCRYPT
#include <mcrypt.h>
#endif

namespace {

using Bytes = std::vector<std::uint8_t>;

#ifdef ESCAPE_HAVE_MCRYPT
// Enciphers `data` (a whole number of blocks) with libmcrypt; `iv` is ignored in ECB.
Bytes Mcrypt(const char* mode, std::string key, std::string iv, Bytes data) {
    MCRYPT td = mcrypt_module_open(const_cast<char*>("rijndael-256"), nullptr,
                                   const_cast<char*>(mode), nullptr);
    EXPECT_TRUE(td != MCRYPT_FAILED) << "mcrypt_module_open(rijndael-256) failed";
    if (td == MCRYPT_FAILED) return {};
    EXPECT_EQ(mcrypt_enc_get_block_size(td), 32);
    EXPECT_EQ(mcrypt_generic_init(td, key.data(), static_cast<int>(key.size()), iv.data()), 0);
    if (!data.empty()) {
        EXPECT_EQ(mcrypt_generic(td, data.data(), static_cast<int>(data.size())), 0);
    }
    mcrypt_generic_deinit(td);
    mcrypt_module_close(td);
    return data;
}
#endif

class McryptTest : public ::testing::Test {
protected:
    void SetUp() override {
#ifndef ESCAPE_HAVE_MCRYPT
        GTEST_SKIP() << "libmcrypt not found at configure time (package libmcrypt-dev)";
#endif
    }
    std::mt19937 rng{0x5eed};

    std::string RandomAscii(std::size_t n) {
        std::string s(n, ' ');
        for (auto& c : s) c = static_cast<char>(0x21 + rng() % 94);  // printable, no space
        return s;
    }
    Bytes RandomBytes(std::size_t n) {
        Bytes b(n);
        for (auto& x : b) x = static_cast<std::uint8_t>(rng());
        return b;
    }
    // Random texts: mostly ASCII, some with multi-byte UTF-8, a few with inner NULs; never with
    // a trailing NUL (it would be lost by design).
    std::string RandomText() {
        static const std::string pieces[] = {"a",  "Z", "7",  " ",  "+",    "/",
                                             "=",  "é", "脱", "ー", "🙂", std::string(1, '\0'),
                                             "sm", "\n"};
        std::string s;
        const std::size_t n = rng() % 90;
        for (std::size_t i = 0; i < n; ++i) s += pieces[rng() % std::size(pieces)];
        while (!s.empty() && s.back() == '\0') s.pop_back();
        return s;
    }
};

TEST_F(McryptTest, SingleBlocksMatchRijndael256Ecb) {
#ifdef ESCAPE_HAVE_MCRYPT
    for (int n = 0; n < 300; ++n) {
        Bytes key = RandomBytes(32), plain = RandomBytes(32);
        storage::Rijndael cipher(std::span<const std::uint8_t, 32>(key.data(), 32));
        Bytes ours(32);
        cipher.EncryptBlock(std::span<const std::uint8_t, 32>(plain.data(), 32),
                            std::span<std::uint8_t, 32>(ours.data(), 32));
        Bytes theirs =
            Mcrypt("ecb", std::string(key.begin(), key.end()), std::string(32, '\0'), plain);
        ASSERT_EQ(ours, theirs) << "case " << n;
    }
#endif
}

TEST_F(McryptTest, CryptMatchesRijndael256CbcWithZeroPadding) {
#ifdef ESCAPE_HAVE_MCRYPT
    for (int n = 0; n < 400; ++n) {
        const storage::CryptKeys keys{RandomAscii(32), RandomAscii(32)};
        const std::string text = n == 0 ? std::string() : RandomText();
        Bytes padded(text.begin(), text.end());
        padded.resize((padded.size() + 31) / 32 * 32, 0);
        const std::string expected =
            storage::Base64::Encode(Mcrypt("cbc", keys.key, keys.iv, padded));

        auto ours = storage::Crypt::Encrypt(text, keys);
        ASSERT_TRUE(ours) << "case " << n;
        ASSERT_EQ(*ours, expected) << "case " << n << ", " << text.size() << " bytes";

        // And back: libmcrypt's ciphertext deciphers to the text.
        auto back = storage::Crypt::Decrypt(expected, keys);
        ASSERT_TRUE(back) << "case " << n;
        ASSERT_EQ(*back, text) << "case " << n;
    }
#endif
}

}  // namespace
