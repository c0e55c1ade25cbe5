/*
 * Hashes a byte string through OpenSSL's EVP interface, and can spell the 16 resulting bytes as
 * text.
 */
#include "platform/core/Md5.h"

#include <openssl/evp.h>

#include <memory>

namespace platform {

std::array<std::uint8_t, 16> Md5::Digest(std::string_view bytes) {
    std::array<std::uint8_t, 16> out{};
    // The smart pointer frees the context on every way out, including a failed step.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    unsigned int size = 0;
    // Only an allocation failure makes these fail; the zero digest then stands for "none".
    if (ctx && EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) == 1 &&
        EVP_DigestUpdate(ctx.get(), bytes.data(), bytes.size()) == 1) {
        EVP_DigestFinal_ex(ctx.get(), out.data(), &size);
    }
    return out;
}

std::string Md5::Hex(std::string_view bytes) {
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    out.reserve(32);
    for (std::uint8_t b : Digest(bytes)) {
        // The high half comes first, so the byte 0x4F becomes "4f".
        out += HEX[b >> 4];
        out += HEX[b & 0x0F];
    }
    return out;
}

}  // namespace platform
