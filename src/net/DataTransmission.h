// The request layer of the maker's escape-game server: a form POST and a GET that carry the
// identity parameters (hash, os, aid) before the caller's own, a 5 s time-out watcher, and the
// app log call the stage clear uses.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "platform/Routine.h"

namespace net {

// One named value of a POST form: text or a 32-bit integer.
class PostData {
public:
    PostData(std::string _key, std::variant<std::string, int> _value) : key(std::move(_key)), value(std::move(_value)) {}
    const std::string& Key() const { return key; }
    const std::variant<std::string, int>& Value() const { return value; }

private:
    std::string key;
    std::variant<std::string, int> value;
};

class DataTransmission {
public:
    // A form POST of `postdata` to the app log address; the caller may wait for it.
    static platform::Routine LogToServer(std::vector<PostData> postdata);
};

}  // namespace net
