/*
 * Passes each typed key on to the matching operation of the app's settings store, asked for on
 * every call, so nothing is cached here. A read hands over the key's own fallback; a write uses
 * the name alone and leaves the default untouched.
 */
#include "storage/Prefs.h"

namespace storage {

using platform::Settings;

std::int32_t Prefs::Get(const IntKey& key) {
    return Settings::App().GetInt(key.name, key.fallback);
}
float Prefs::Get(const FloatKey& key) {
    return Settings::App().GetFloat(key.name, key.fallback);
}
std::string Prefs::Get(const TextKey& key) {
    return Settings::App().GetString(key.name, key.fallback);
}

bool Prefs::Set(const IntKey& key, std::int32_t value) {
    return Settings::App().SetInt(key.name, value);
}
// The key's type fixes the stored type: an int given for a FloatKey is converted to float first.
bool Prefs::Set(const FloatKey& key, float value) {
    return Settings::App().SetFloat(key.name, value);
}
bool Prefs::Set(const TextKey& key, std::string_view value) {
    return Settings::App().SetString(key.name, value);
}
bool Prefs::Set(const IntMark& key, std::int32_t value) {
    return Settings::App().SetInt(key.name, value);
}
bool Prefs::Set(const FloatMark& key, float value) {
    return Settings::App().SetFloat(key.name, value);
}
bool Prefs::Set(const TextMark& key, std::string_view value) {
    return Settings::App().SetString(key.name, value);
}

}  // namespace storage
