// escape-tool crypt: the install-cookie cipher from the command line, with the
// configured crypt.key and crypt.iv (settings file, environment or --set).
#include <iostream>
#include <string>
#include <vector>

#include "ToolCommand.h"
#include "platform/core/StringUtil.h"
#include "storage/Crypt.h"

namespace tool {

namespace {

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
    if (!encrypt && !platform::IsValidUtf8(*result)) {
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
