// One query parameter of a GET: a name and the text form of a value.
#pragma once

#include <charconv>
#include <concepts>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace net {

class GetData {
public:
    template <class T>
    GetData(std::string _key, const T& _value) : key(std::move(_key)), value(TextOf(_value)) {}

    const std::string& Key() const { return key; }
    const std::string& Value() const { return value; }

    // "&" + key + "=" + value, both percent-encoded: a "+" or "&" in a value would otherwise
    // reach the server as a space or as the start of another parameter.
    std::string ToString() const;

    void EditorSetKey(std::string _key) { key = std::move(_key); }
    template <class T>
    void EditorSetValue(const T& _value) {
        value = TextOf(_value);
    }

    // The text form of a value: texts as they are, integers in decimal, floating-point numbers
    // in the shortest form that reads back the same, flags as "true" / "false".
    template <class T>
    static std::string TextOf(const T& v) {
        if constexpr (std::is_same_v<T, bool>) {
            return v ? "true" : "false";
        } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
            return std::string(std::string_view(v));
        } else if constexpr (std::is_arithmetic_v<T>) {
            char buf[64];
            auto r = std::to_chars(buf, buf + sizeof buf, v);
            return std::string(buf, r.ptr);
        } else {
            static_assert(std::is_convertible_v<const T&, std::string_view>,
                          "GetData takes texts, numbers and flags");
            return {};
        }
    }

private:
    std::string key;
    std::string value;
};

}  // namespace net
