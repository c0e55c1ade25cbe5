// The app server's answer to the start-up's init request, through the same step the request
// takes with it (the record checked, then its numbers converted and stored).
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "app/AppInit.h"
#include "app/InitData.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body = fuzz::Text(data, size);
    app::InitData record;
    std::string error;
    const bool parsed = app::InitData::Parse(body, record, error);
    FUZZ_CHECK(parsed || !error.empty());
    app::AppInit init;
    const bool applied = init.ApplyRecord(body);
    FUZZ_CHECK(!applied || parsed);
    FUZZ_CHECK(applied == init.isComplete);
    return 0;
}
