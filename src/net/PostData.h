// One named value of a POST form. The request layer sends texts and 32-bit integers and leaves
// values of any other type out of the form.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

namespace net {

// The value kinds a caller may hand over; only the first two are sent.
using PostValue = std::variant<std::string, std::int32_t, std::int64_t, float, double, bool>;

class PostData {
public:
    PostData(std::string _key, PostValue _value) : key(std::move(_key)), value(std::move(_value)) {}
    PostData(std::string _key, const char* _value)
        : key(std::move(_key)), value(std::string(_value)) {}

    const std::string& Key() const { return key; }
    const PostValue& Value() const { return value; }

private:
    std::string key;
    PostValue value;
};

}  // namespace net
