// escape-tool crypt: the install-cookie cipher from the command line, with the
// configured crypt.key and crypt.iv (settings file, environment or --set).
#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "ToolCommand.h"
#include "platform/core/StringUtil.h"
#include "storage/Crypt.h"

namespace tool {

namespace {

extern const ToolCommand CRYPT_COMMAND;

int Crypt(bool encrypt, const std::string& text) {
    const char* verb = encrypt ? "encrypt" : "decrypt";
    auto result = encrypt ? storage::Crypt::Encrypt(text) : storage::Crypt::Decrypt(text);
    if (!result) {
        std::cerr << "escape-tool: crypt " << verb << ": "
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

RunFn DefineCrypt(CLI::App& cli) {
    struct Args {
        std::string text;
    };
    auto args = std::make_shared<Args>();
    cli.require_subcommand(1);
    CLI::App* encrypt = cli.add_subcommand("encrypt", "cipher TEXT and print it as Base64");
    encrypt->add_option("TEXT", args->text, "the plain text")->required();
    CLI::App* decrypt = cli.add_subcommand("decrypt", "decipher BASE64 and print the text");
    decrypt->add_option("BASE64", args->text, "the cipher text")->required();
    return [args, encrypt](const std::vector<std::string>& extra) {
        if (int refused = RefuseExtra(CRYPT_COMMAND, extra)) return refused;
        return Crypt(encrypt->parsed(), args->text);
    };
}

const ToolCommand CRYPT_COMMAND("crypt", "the install-cookie cipher with crypt.key and crypt.iv",
                                "crypt encrypt TEXT | crypt decrypt BASE64", DefineCrypt);

}  // namespace

}  // namespace tool
