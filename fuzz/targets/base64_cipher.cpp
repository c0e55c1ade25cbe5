// Base64 and the cookie cipher: any text given to Decode or Decrypt, and round trips of any
// bytes. Decode accepts only the canonical text, so whatever it accepts encodes back to itself.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "storage/Base64.h"
#include "storage/Crypt.h"

namespace {
const storage::CryptKeys KEYS{"fuzz-key-0123456789abcdefghijklm",
                              "fuzz-iv-0123456789abcdefghijklmn"};
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::Text(data, size);

    if (auto bytes = storage::Base64::Decode(text)) {
        FUZZ_CHECK(storage::Base64::Encode(*bytes) == text);
    }
    const std::string encoded = storage::Base64::Encode({data, size});
    auto back = storage::Base64::Decode(encoded);
    FUZZ_CHECK(back && std::vector<std::uint8_t>(data, data + size) == *back);

    // Deciphering a hostile text fails cleanly or gives bytes of the ciphertext's length.
    auto plain = storage::Crypt::Decrypt(text, KEYS);
    if (plain) FUZZ_CHECK(plain->size() <= text.size());

    auto cipher = storage::Crypt::Encrypt(text, KEYS);
    FUZZ_CHECK(cipher.has_value());
    auto round = storage::Crypt::Decrypt(*cipher, KEYS);
    FUZZ_CHECK(round.has_value());
    std::string want(text);
    while (!want.empty() && want.back() == '\0') want.pop_back();
    FUZZ_CHECK(*round == want);
    return 0;
}
