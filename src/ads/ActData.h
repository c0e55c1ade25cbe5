// The ad settings table: named ad switches and rates from the built-in settings asset, read by
// key with a conversion to the asked type. The remote settings download updates the rows in
// place through Asset() (walk `datas`, Data::SetValue).
//
//   bool on = ads::ActData::GetString("adenable") == "adon";
//   int rate = ads::ActData::GetInt("actadrate", 0);
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "ads/ActDataAsset.h"
#include "ads/ActDataUtility.h"
#include "ads/Data.h"

namespace ads {

class ActData {
public:
    // The table, loaded on first use (the same object as ActDataUtility::LoadAsset()).
    static ActDataAsset& Asset() { return ActDataUtility::LoadAsset(); }

    // True if any row has this key, whatever system it is for.
    static bool HasKey(std::string_view key) { return Asset().HasKey(key); }

    // The row's value converted to T (bool, int32, float, text); the zero value of T when no
    // row is for this system, and for any other T.
    template <class T>
    static T Get(std::string_view key) {
        const Data* row = Asset().GetData(key);
        if (!row) return T{};
        return Convert<T>(row->Value());
    }
    template <class T>
    static T Get(std::string_view key, T defaultvalue) {
        return HasKey(key) ? Get<T>(key) : defaultvalue;
    }

    static bool GetBool(std::string_view key) { return Get<bool>(key); }
    static bool GetBool(std::string_view key, bool d) { return Get<bool>(key, d); }
    static std::int32_t GetInt(std::string_view key) { return Get<std::int32_t>(key); }
    static std::int32_t GetInt(std::string_view key, std::int32_t d) {
        return Get<std::int32_t>(key, d);
    }
    static float GetFloat(std::string_view key) { return Get<float>(key); }
    static float GetFloat(std::string_view key, float d) { return Get<float>(key, d); }
    static std::string GetString(std::string_view key) { return Get<std::string>(key); }
    static std::string GetString(std::string_view key, std::string d) {
        return Get<std::string>(key, std::move(d));
    }

    template <class T>
    static T Convert(std::string_view value) {
        if constexpr (std::is_same_v<T, bool>) {
            return ActDataAsset::ConvertBool(value);
        } else if constexpr (std::is_same_v<T, std::int32_t>) {
            return ActDataAsset::ConvertInt(value);
        } else if constexpr (std::is_same_v<T, float>) {
            return ActDataAsset::ConvertFloat(value);
        } else if constexpr (std::is_same_v<T, std::string>) {
            return ActDataAsset::ConvertString(value);
        } else {
            return T{};
        }
    }
};

}  // namespace ads
