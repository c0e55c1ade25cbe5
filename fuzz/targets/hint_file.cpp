// Hint files (assets/packed/hint/*.txt) as the stage scenes read them, cut at the stage
// separator. An input starting with byte 0 is read without separators (cut at white space);
// one starting with byte 1 names its own separators on its first line, split at '|'.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "net/HintTextDL.h"
#include "platform/core/StringUtil.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(fuzz::Text(data, size));
    net::HintTextDL loader;
    loader.splittags = net::HintTextDL::STAGE_SPLITTAGS;
    if (!text.empty() && text[0] == '\0') {
        loader.splittags.clear();
        text.erase(0, 1);
    } else if (!text.empty() && text[0] == '\x01') {
        const size_t eol = text.find('\n');
        loader.splittags =
            platform::Split(text.substr(1, eol == std::string::npos ? eol : eol - 1), '|');
        text = eol == std::string::npos ? std::string() : text.substr(eol + 1);
    }
    loader.stageid = 3;
    loader.DataDeserialize(text);
    for (const auto& [key, value] : loader.datas) {
        FUZZ_CHECK(key.find_first_of("\r\n") == std::string::npos);
        FUZZ_CHECK(value.find("0x0A") == std::string::npos);
        FUZZ_CHECK(value.find("\xEF\xBC\x9D") == std::string::npos);  // the full-width equals sign
    }
    const std::string hint = loader.GetData("hint");
    FUZZ_CHECK(!hint.empty() || loader.datas.count("hint_03"));
    return 0;
}
