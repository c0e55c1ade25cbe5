/*
 * Enciphers text to Base64 and back in CBC mode, block by block and in place in one buffer. The
 * overloads without keys fetch the pair from the app's configuration on each call and pass it to
 * the others, which check the lengths again because their callers may supply any pair. Each
 * failure comes back as a CryptError before any block is processed.
 */
#include "storage/Crypt.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/core/Config.h"
#include "storage/Base64.h"
#include "storage/Rijndael.h"

namespace storage {

// CheckKeys tests against Crypt's sizes, while the cipher and Bytes32 use Rijndael's, so the two
// must agree.
static_assert(Crypt::KEY_BYTES == Rijndael::KEY_BYTES && Crypt::IV_BYTES == Rijndael::BLOCK_BYTES);

std::string_view CryptErrorMessage(CryptError error) {
    switch (error) {
        case CryptError::KeyNotSet:
            return "the cipher key (setting crypt.key) is not set";
        case CryptError::KeyWrongLength:
            return "the cipher key (setting crypt.key) must be exactly 32 bytes";
        case CryptError::IvNotSet:
            return "the initialisation vector (setting crypt.iv) is not set";
        case CryptError::IvWrongLength:
            return "the initialisation vector (setting crypt.iv) must be exactly 32 bytes";
        case CryptError::BadBase64:
            return "the text is not valid Base64";
        case CryptError::BadLength:
            return "the ciphertext is not a whole number of 32-byte blocks";
    }
    // Reached only by a value outside the enumeration.
    return "unknown cipher error";
}

namespace {

constexpr std::size_t BLOCK = Rijndael::BLOCK_BYTES;

std::optional<CryptError> CheckKeys(const CryptKeys& keys) {
    if (keys.key.size() != Crypt::KEY_BYTES) return CryptError::KeyWrongLength;
    if (keys.iv.size() != Crypt::IV_BYTES) return CryptError::IvWrongLength;
    return std::nullopt;
}

// A view, not a copy: the string must outlive it and hold at least 32 bytes, so CheckKeys has to
// run first.
std::span<const std::uint8_t, BLOCK> Bytes32(const std::string& s) {
    return std::span<const std::uint8_t, BLOCK>(reinterpret_cast<const std::uint8_t*>(s.data()),
                                                BLOCK);
}

}  // namespace

// Presence is tested before length, and the key before the vector: with both missing the caller
// gets KeyNotSet.
CryptResult<CryptKeys> Crypt::KeysFrom(const platform::Config& config) {
    auto key = config.Find(KEY_SETTING);
    if (!key) return CryptError::KeyNotSet;
    auto iv = config.Find(IV_SETTING);
    if (!iv) return CryptError::IvNotSet;
    CryptKeys keys{std::move(*key), std::move(*iv)};
    if (auto error = CheckKeys(keys)) return *error;
    return keys;
}

CryptResult<std::string> Crypt::Encrypt(std::string_view prm_text_to_encrypt) {
    auto keys = KeysFrom(platform::Config::App());
    if (!keys) return keys.error();
    return Encrypt(prm_text_to_encrypt, *keys);
}

CryptResult<std::string> Crypt::Decrypt(std::string_view prm_text_to_decrypt) {
    auto keys = KeysFrom(platform::Config::App());
    if (!keys) return keys.error();
    return Decrypt(prm_text_to_decrypt, *keys);
}

CryptResult<std::string> Crypt::Encrypt(std::string_view prm_text_to_encrypt,
                                        const CryptKeys& keys) {
    if (auto error = CheckKeys(keys)) return *error;
    // Zero padding: up to the next multiple of the block, no block added to a full one.
    const std::size_t size = (prm_text_to_encrypt.size() + BLOCK - 1) / BLOCK * BLOCK;
    // For example 33 bytes give (33 + 31) / 32 * 32 = 64, 32 stay 32, and an empty text makes no
    // block at all.
    std::vector<std::uint8_t> data(size, 0);
    std::copy(prm_text_to_encrypt.begin(), prm_text_to_encrypt.end(), data.begin());

    const Rijndael cipher(Bytes32(keys.key));
    Rijndael::Block chain;
    std::copy_n(Bytes32(keys.iv).begin(), BLOCK, chain.begin());
    for (std::size_t at = 0; at < size; at += BLOCK) {
        std::span<std::uint8_t, BLOCK> block(data.data() + at, BLOCK);
        // Each block is mixed with the ciphertext before it, the first with the vector, so the
        // blocks must go in order.
        for (std::size_t i = 0; i < BLOCK; ++i) block[i] ^= chain[i];
        cipher.EncryptBlock(block, block);
        std::copy_n(block.begin(), BLOCK, chain.begin());
    }
    return Base64::Encode(data);
}

CryptResult<std::string> Crypt::Decrypt(std::string_view prm_text_to_decrypt,
                                        const CryptKeys& keys) {
    if (auto error = CheckKeys(keys)) return *error;
    auto data = Base64::Decode(prm_text_to_decrypt);
    if (!data) return CryptError::BadBase64;
    if (data->size() % BLOCK != 0) return CryptError::BadLength;

    const Rijndael cipher(Bytes32(keys.key));
    Rijndael::Block chain;
    std::copy_n(Bytes32(keys.iv).begin(), BLOCK, chain.begin());
    Rijndael::Block cipher_block;
    for (std::size_t at = 0; at < data->size(); at += BLOCK) {
        std::span<std::uint8_t, BLOCK> block(data->data() + at, BLOCK);
        // Deciphering overwrites the block in place, yet the next one needs its ciphertext for the
        // XOR, so a copy is kept first.
        std::copy_n(block.begin(), BLOCK, cipher_block.begin());
        cipher.DecryptBlock(block, block);
        for (std::size_t i = 0; i < BLOCK; ++i) block[i] ^= chain[i];
        chain = cipher_block;
    }
    // Undo the zero padding: every trailing NUL goes, including any the text itself had.
    std::string text(data->begin(), data->end());
    // With nothing but NULs, or no text at all, the search gives npos, and npos + 1 wraps to 0, so
    // the whole string is erased.
    text.erase(text.find_last_not_of('\0') + 1);
    return text;
}

}  // namespace storage
