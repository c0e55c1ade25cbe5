// An in-memory key-value table for the current run: flags, numbers, texts or any other value by
// name, lost when the app ends. Integers set with SetInt are held with a fixed offset added
// (wrapping), so a memory scanner does not find a counter by its plain value.
//
// Reading a key that holds another type than the one asked for is a programming error: Get<T>
// then throws std::bad_any_cast. Main thread only.
#pragma once

#include <any>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace net {

class Session {
public:
    // The offset SetInt adds and GetInt takes off again.
    static constexpr std::int32_t INT_MASK = 0x5E3A91C7;

    template <class T>
    static void Set(const std::string& key, T value) {
        if constexpr (std::is_convertible_v<T, std::string_view> &&
                      !std::is_same_v<T, std::string>) {
            d[key] = std::string(std::string_view(value));
        } else {
            d[key] = std::move(value);
        }
    }
    // The value under `key`, or the zero value of T when the key is missing.
    template <class T>
    static T Get(const std::string& key) {
        auto it = d.find(key);
        if (it == d.end()) return T{};
        return std::any_cast<T>(it->second);
    }

    static void SetInt(const std::string& key, std::int32_t value);
    static std::int32_t GetInt(const std::string& key);
    static void SetFloat(const std::string& key, float value) { Set(key, value); }
    static float GetFloat(const std::string& key) { return Get<float>(key); }
    static void SetString(const std::string& key, std::string value) { Set(key, std::move(value)); }
    static std::string GetString(const std::string& key) { return Get<std::string>(key); }
    static void SetBoolean(const std::string& key, bool value) { Set(key, value); }
    static bool GetBoolean(const std::string& key) { return Get<bool>(key); }

    // When the key is missing, `value` is stored under it first; then the key is read.
    static std::int32_t GetInt(const std::string& key, std::int32_t value);
    static float GetFloat(const std::string& key, float value);
    static std::string GetString(const std::string& key, std::string value);
    static bool GetBoolean(const std::string& key, bool value);

    static bool HasKey(const std::string& key) { return d.contains(key); }
    static void Delete(const std::string& key) { d.erase(key); }
    static void AllDelete() { d.clear(); }

    // Writes "ShowTable Session\n" and one line "key -> value" per entry to the debug log.
    static void ShowTable();
    // The text form of a held value (numbers, flags and texts; other objects by kind).
    static std::string TextOf(const std::any& value);

    Session() = delete;

private:
    static inline std::map<std::string, std::any> d;
};

}  // namespace net
