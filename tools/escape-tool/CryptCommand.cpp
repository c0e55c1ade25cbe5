// escape-tool crypt: the install-cookie cipher from the command line, with the
// configured crypt.key and crypt.iv (settings file, environment or --set).
#include <iostream>
#include <string>
#include <vector>

#include "ToolCommand.h"
#include "storage/Crypt.h"

namespace tool {

namespace {

// True when `s` is well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool IsUtf8(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t follow = 0;
        char32_t cp = c;
        if (c < 0x80) {
            follow = 0;
        } else if (c >= 0xc2 && c <= 0xdf) {
            follow = 1, cp = c & 0x1f;
        } else if (c >= 0xe0 && c <= 0xef) {
            follow = 2, cp = c & 0x0f;
        } else if (c >= 0xf0 && c <= 0xf4) {
            follow = 3, cp = c & 0x07;
        } else {
            return false;
        }
        if (follow >= s.size() - i) return false;
        for (std::size_t k = 1; k <= follow; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xc0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3f);
        }
        if ((follow == 2 && cp < 0x800) || (follow == 3 && cp < 0x10000) || cp > 0x10ffff ||
            (cp >= 0xd800 && cp <= 0xdfff))
            return false;
        i += follow + 1;
    }
    return true;
}

int CryptMain(const std::vector<std::string>& args) {
    if (args.size() != 2 || (args[0] != "encrypt" && args[0] != "decrypt")) {
        std::cerr << "usage: escape-tool crypt encrypt TEXT | escape-tool crypt decrypt BASE64\n";
        return 2;
    }
    const bool encrypt = args[0] == "encrypt";
    auto result = encrypt ? storage::Crypt::Encrypt(args[1]) : storage::Crypt::Decrypt(args[1]);
    if (!result) {
        std::cerr << "escape-tool: crypt " << args[0] << ": "
                  << storage::CryptErrorMessage(result.error()) << "\n";
        return 1;
    }
    // A wrong key or IV deciphers to noise; say so instead of printing it as the text.
    if (!encrypt && !IsUtf8(*result)) {
        std::cerr << "escape-tool: crypt decrypt: the deciphered bytes are not UTF-8 text "
                     "(wrong crypt.key or crypt.iv?)\n";
        return 1;
    }
    std::cout << *result << "\n";
    return 0;
}

const ToolCommand CRYPT_COMMAND("crypt", "crypt encrypt TEXT | crypt decrypt BASE64", CryptMain);

}  // namespace

}  // namespace tool
