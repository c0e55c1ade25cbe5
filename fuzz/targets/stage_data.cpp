// The stage data store's pair text (key=value&key=value, one or more lines): whatever it
// accepts and Create() agrees to write reads back as the same pairs.
#include <cstdint>
#include <map>
#include <string>

#include "FuzzSupport.h"
#include "net/DataFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::map<std::string, std::string> pairs;
    net::DataFile::Result parsed = net::DataFile::Parse(fuzz::Text(data, size), "fuzz", pairs);
    if (!parsed) {
        FUZZ_CHECK(parsed.error.rfind("fuzz:", 0) == 0);
        return 0;
    }
    net::DataFile::mapinfo = pairs;
    if (!net::DataFile::Create()) return 0;
    net::DataFile::mapinfo.clear();
    net::DataFile::Result loaded = net::DataFile::DataLoad();
    FUZZ_CHECK(loaded.ok);
    FUZZ_CHECK(net::DataFile::mapinfo == pairs);
    return 0;
}
