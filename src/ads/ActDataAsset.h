// The ad settings asset: an ordered list of rows (Data) made outside the program and shipped as
// the packed file "Data/ActDataAsset.json":
//
//   {"isconect": false,
//    "datas": [{"key": "adenable", "value": "adon", "devicetype": "ALL", "loadtype": "ON",
//               "datatype": "APPLI", "isdelete": false}, ...]}
//
// Only "key" and "value" are required; the enumerations default to ALL, ON and APPLI.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ads/Data.h"

namespace ads {

class ActDataAsset {
public:
    bool isconect = false;
    std::vector<Data> datas;

    bool HasKey(std::string_view key) const;
    // The first row with this key for this system (ANDROID or ALL); IOS rows are passed over.
    // nullptr when there is none. The pointer stays valid until `datas` changes size.
    const Data* GetData(std::string_view key) const;
    Data* GetData(std::string_view key);
    int Count() const { return static_cast<int>(datas.size()); }
    std::vector<Data> GetDatas() const { return datas; }

    static bool ConvertBool(std::string_view value);         // lower case equals "true"
    static std::int32_t ConvertInt(std::string_view value);  // decimal, else 0
    static float ConvertFloat(std::string_view value);       // decimal, else 0
    static std::string ConvertString(std::string_view value) { return std::string(value); }

    // Reads the asset file's text; false with `error` set when it is not a valid asset (then
    // `out` is left empty).
    static bool Parse(std::string_view text, ActDataAsset& out, std::string& error);
};

}  // namespace ads
