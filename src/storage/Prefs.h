// Typed access to the stored settings through the key catalogue (PrefKeys.h): the type of the
// key picks the store's operation and a read passes the key's own default. Works on the app's
// store, platform::Settings::App().
//
//     if (!Prefs::Has(PrefKeys::ClearStage(n - 1))) ...
//     Prefs::Set(PrefKeys::ENDING, 2);
//
// Writes return true once committed; a failure is already logged by the store.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Settings.h"
#include "storage/PrefKeys.h"

namespace storage {

class Prefs {
public:
    static std::int32_t Get(const IntKey& key);
    static float Get(const FloatKey& key);
    static std::string Get(const TextKey& key);

    static bool Set(const IntKey& key, std::int32_t value);
    static bool Set(const FloatKey& key, float value);
    static bool Set(const TextKey& key, std::string_view value);
    static bool Set(const IntMark& key, std::int32_t value);
    static bool Set(const FloatMark& key, float value);
    static bool Set(const TextMark& key, std::string_view value);

    // Presence of any kind of key, whatever type is stored under it.
    template <typename Key>
    static bool Has(const Key& key) {
        return platform::Settings::App().HasKey(key.name);
    }

    Prefs() = delete;
};

}  // namespace storage
