/*
 * Checks a Rijndael cipher with 32-byte keys and 32-byte blocks against a known-answer file and
 * against itself. The file's hex strings become bytes, pass through a cipher built from the key,
 * and are turned back into hex for comparison, so the file must use the letter case that ToHex
 * writes. Random round trips and bit-flip distances cover keys and blocks the file does not hold.
 */
#include "storage/Rijndael.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>

#include "platform/core/StringUtil.h"
#include "storage/CryptTestSupport.h"

namespace {

using storage::Rijndael;
using storage_test::FromHex;
using storage_test::ToHex;

// The known-answer file: "NAME = HEX" lines, '#' comments.
std::map<std::string, std::string> ReadKat() {
    auto path = storage_test::FixtureDir() / "rijndael256-kat.txt";
    std::ifstream in(path);
    // Not fatal, as ASSERT_ macros need a void function: an unreadable file gives an empty map,
    // and the callers' own ASSERT_ lines stop the test.
    EXPECT_TRUE(in) << "cannot read " << path;
    std::map<std::string, std::string> values;
    std::string line;
    while (std::getline(in, line)) {
        std::string t = platform::Trim(line);
        if (t.empty() || t[0] == '#') continue;
        auto eq = t.find('=');
        if (eq == std::string::npos) continue;
        values[platform::Trim(t.substr(0, eq))] = platform::Trim(t.substr(eq + 1));
    }
    return values;
}

// Both vectors must hold at least 32 bytes, because a span made from a pointer and a count cannot
// see the vector's real length.
std::vector<std::uint8_t> Encrypt(const std::vector<std::uint8_t>& key,
                                  const std::vector<std::uint8_t>& plain) {
    Rijndael cipher(std::span<const std::uint8_t, 32>(key.data(), 32));
    std::vector<std::uint8_t> out(32);
    cipher.EncryptBlock(std::span<const std::uint8_t, 32>(plain.data(), 32),
                        std::span<std::uint8_t, 32>(out.data(), 32));
    return out;
}

std::vector<std::uint8_t> Decrypt(const std::vector<std::uint8_t>& key,
                                  const std::vector<std::uint8_t>& ciphertext) {
    Rijndael cipher(std::span<const std::uint8_t, 32>(key.data(), 32));
    std::vector<std::uint8_t> out(32);
    cipher.DecryptBlock(std::span<const std::uint8_t, 32>(ciphertext.data(), 32),
                        std::span<std::uint8_t, 32>(out.data(), 32));
    return out;
}

TEST(RijndaelTest, KnownAnswerVectorEncrypts) {
    auto kat = ReadKat();
    // A name absent from the file reads as an empty string here; 64 hex digits make the 32 bytes
    // that Encrypt views.
    ASSERT_EQ(kat["KEY"].size(), 64u);
    ASSERT_EQ(kat["PT"].size(), 64u);
    ASSERT_EQ(kat["CT"].size(), 64u);
    EXPECT_EQ(ToHex(Encrypt(FromHex(kat["KEY"]), FromHex(kat["PT"]))), kat["CT"]);
}

TEST(RijndaelTest, KnownAnswerVectorDecrypts) {
    auto kat = ReadKat();
    ASSERT_FALSE(kat["CT"].empty());
    EXPECT_EQ(ToHex(Decrypt(FromHex(kat["KEY"]), FromHex(kat["CT"]))), kat["PT"]);
}

TEST(RijndaelTest, EncryptsInPlace) {
    auto kat = ReadKat();
    ASSERT_FALSE(kat["KEY"].empty());
    auto key = FromHex(kat["KEY"]);
    auto block = FromHex(kat["PT"]);
    Rijndael cipher(std::span<const std::uint8_t, 32>(key.data(), 32));
    std::span<std::uint8_t, 32> view(block.data(), 32);
    // Input and output are the same memory, so the cipher must not read input bytes it has already
    // overwritten.
    cipher.EncryptBlock(view, view);
    EXPECT_EQ(ToHex(block), kat["CT"]);
    cipher.DecryptBlock(view, view);
    EXPECT_EQ(ToHex(block), kat["PT"]);
}

TEST(RijndaelTest, DecryptInvertsEncryptForRandomBlocks) {
    // The fixed seed repeats the same cases on each run, so a reported case number can be
    // reproduced.
    std::mt19937 rng(20240601);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int n = 0; n < 200; ++n) {
        std::vector<std::uint8_t> key(32), plain(32);
        for (auto& b : key) b = static_cast<std::uint8_t>(byte(rng));
        for (auto& b : plain) b = static_cast<std::uint8_t>(byte(rng));
        auto ciphertext = Encrypt(key, plain);
        // A cipher that merely copied its input would pass the round trip below.
        EXPECT_NE(ciphertext, plain);
        EXPECT_EQ(Decrypt(key, ciphertext), plain) << "case " << n;
    }
}

// A one-bit change of key or plain text changes about half of the ciphertext's bits; a slip in
// ShiftRows or the key schedule usually shows up as far weaker diffusion.
TEST(RijndaelTest, OneBitChangesDiffuse) {
    auto kat = ReadKat();
    ASSERT_FALSE(kat["KEY"].empty());
    auto key = FromHex(kat["KEY"]);
    auto plain = FromHex(kat["PT"]);
    auto base = Encrypt(key, plain);
    auto distance = [&](const std::vector<std::uint8_t>& other) {
        int bits = 0;
        for (std::size_t i = 0; i < 32; ++i) bits += __builtin_popcount(base[i] ^ other[i]);
        return bits;
    };
    for (int bit : {0, 77, 255}) {
        auto p = plain;
        // Bit 77 is in byte 9 (77 / 8) with mask 1 << 5.
        p[bit / 8] ^= static_cast<std::uint8_t>(1 << (bit % 8));
        // Of 256 bits about 128 should differ, with a standard deviation of 8, so 80 lies six
        // deviations below.
        EXPECT_GT(distance(Encrypt(key, p)), 80) << "plain bit " << bit;
        auto k = key;
        k[bit / 8] ^= static_cast<std::uint8_t>(1 << (bit % 8));
        EXPECT_GT(distance(Encrypt(k, plain)), 80) << "key bit " << bit;
    }
}

}  // namespace
