// The Rijndael block cipher with a 256-bit block and a 256-bit key (Nb = 8, Nk = 8, Nr = 14):
// the full cipher of Daemen and Rijmen, of which AES is the 128-bit-block subset. No maintained
// library offers the 256-bit block, so it is written here from the cipher's definition. The
// S-box is derived at compile time from its definition (inverse in GF(2^8) followed by the
// affine map) rather than typed in, and ShiftRows uses the offsets 1, 3 and 4 that the cipher
// sets for Nb = 8 (not AES's 1, 2, 3).
//
// This is the bare block cipher; chaining and padding belong to the caller (storage::Crypt).
// Checked against the published known-answer vector and against libmcrypt's "rijndael-256".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace storage {

class Rijndael {
public:
    static constexpr std::size_t BLOCK_BYTES = 32;  // Nb = 8 words
    static constexpr std::size_t KEY_BYTES = 32;    // Nk = 8 words
    static constexpr int ROUNDS = 14;               // Nr = max(Nb, Nk) + 6

    using Block = std::array<std::uint8_t, BLOCK_BYTES>;

    // Expands the key once; the object can then encrypt and decrypt any number of blocks.
    explicit Rijndael(std::span<const std::uint8_t, KEY_BYTES> key);
    // The round keys are wiped when the object goes.
    ~Rijndael();
    Rijndael(const Rijndael&) = delete;
    Rijndael& operator=(const Rijndael&) = delete;

    // One block each; `in` and `out` may be the same block.
    void EncryptBlock(std::span<const std::uint8_t, BLOCK_BYTES> in,
                      std::span<std::uint8_t, BLOCK_BYTES> out) const;
    void DecryptBlock(std::span<const std::uint8_t, BLOCK_BYTES> in,
                      std::span<std::uint8_t, BLOCK_BYTES> out) const;

private:
    // Nb * (Nr + 1) round-key words, each as its four bytes (the column order of the state).
    std::array<std::uint8_t, BLOCK_BYTES*(ROUNDS + 1)> round_keys_{};
};

}  // namespace storage
