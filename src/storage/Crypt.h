// The preference cipher: the install cookie is enciphered with Rijndael (256-bit
// block, 256-bit key) in CBC mode with zero padding and stored as Base64. The result goes to
// the maker's server unchanged, so every byte of it is wire format.
//
// The key and the initialisation vector are the settings crypt.key and crypt.iv of
// platform::Config::App() (32 ASCII characters each, used as their bytes); there is no built-in
// pair. They are secrets: nothing here logs them, and no error message contains them.
//
// Errors: Encrypt and Decrypt return a CryptResult, which holds either the text or a
// CryptError (a stand-in for C++23's std::expected, with the same accessors). No exception
// leaves this class in normal use; only value() on a result that holds an error throws
// (std::bad_variant_access), as std::get would: check the result first.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace platform {
class Config;
}

namespace storage {

enum class CryptError {
    KeyNotSet,       // the setting crypt.key is missing
    KeyWrongLength,  // the key is not exactly 32 bytes
    IvNotSet,        // the setting crypt.iv is missing
    IvWrongLength,   // the initialisation vector is not exactly 32 bytes
    BadBase64,       // Decrypt: the text is not canonical Base64
    BadLength,       // Decrypt: the ciphertext is not a whole number of 32-byte blocks
};

// A fixed English sentence for the error; it never contains the key or the IV.
std::string_view CryptErrorMessage(CryptError error);

template <class T>
class CryptResult {
public:
    CryptResult(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    CryptResult(CryptError error) : v_(std::in_place_index<1>, error) {}

    bool has_value() const { return v_.index() == 0; }
    explicit operator bool() const { return has_value(); }
    const T& value() const& { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    const T& operator*() const& { return std::get<0>(v_); }
    const T* operator->() const { return &std::get<0>(v_); }
    // Only meaningful when !has_value().
    CryptError error() const { return has_value() ? CryptError{} : std::get<1>(v_); }

private:
    std::variant<T, CryptError> v_;
};

// An explicit key and initialisation vector, for callers (tests, tools) that do not use the
// app's configuration. Each must be exactly 32 bytes.
struct CryptKeys {
    std::string key;
    std::string iv;
};

class Crypt {
public:
    static constexpr const char* KEY_SETTING = "crypt.key";
    static constexpr const char* IV_SETTING = "crypt.iv";
    static constexpr std::size_t KEY_BYTES = 32;
    static constexpr std::size_t IV_BYTES = 32;

    // The plain text's bytes, zero-padded to a multiple of 32 (an empty text gives ""), CBC,
    // then Base64. Uses the configured pair; fails only on a missing or malformed key or IV.
    static CryptResult<std::string> Encrypt(std::string_view prm_text_to_encrypt);
    // Base64 text made by Encrypt back to the plain text, every trailing NUL removed (so a text
    // that ended in NULs loses them). Fails on a bad key or IV, on text that is not Base64 and
    // on a ciphertext length that is not a multiple of 32. The bytes are returned as they
    // decipher: with the right pair they are the UTF-8 text that was enciphered.
    static CryptResult<std::string> Decrypt(std::string_view prm_text_to_decrypt);

    static CryptResult<std::string> Encrypt(std::string_view prm_text_to_encrypt,
                                            const CryptKeys& keys);
    static CryptResult<std::string> Decrypt(std::string_view prm_text_to_decrypt,
                                            const CryptKeys& keys);

    // The pair set in `config` (crypt.key, crypt.iv), checked for presence and length.
    static CryptResult<CryptKeys> KeysFrom(const platform::Config& config);
};

}  // namespace storage
