// A failure to read a value from an XML document. The cause, when there is one, is nested
// (std::rethrow_if_nested reaches it).
#pragma once

#include <stdexcept>
#include <string>

namespace net {

class XmlException : public std::runtime_error {
public:
    explicit XmlException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace net
