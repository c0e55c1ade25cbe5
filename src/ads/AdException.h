// The exceptions of the ad facade. AdException names any failure inside an ad action; the three
// derived kinds name a failure to initialise, show or hide an ad. Each may carry the exception
// that caused it (its inner exception). The serialised form keeps the message and the inner
// exception's message as text, so a failure can be written to a report and read back.
#pragma once

#include <exception>
#include <string>

namespace ads {

class AdException : public std::exception {
public:
    struct Serialized {
        std::string message;
        std::string inner_message;  // empty when there was no inner exception
    };

    AdException();
    explicit AdException(std::string message);
    AdException(std::string message, std::exception_ptr inner);
    explicit AdException(const Serialized& data);

    const char* what() const noexcept override { return message_.c_str(); }
    // The exception that caused this one (empty if none, or when read back from text).
    std::exception_ptr InnerException() const { return inner_; }
    // The inner exception's message ("" without one).
    const std::string& InnerMessage() const { return inner_message_; }
    Serialized Serialize() const { return {message_, inner_message_}; }

private:
    std::string message_;
    std::exception_ptr inner_;
    std::string inner_message_;
};

class AdInitException : public AdException {
public:
    explicit AdInitException(std::string message) : AdException(std::move(message)) {}
    AdInitException(std::string message, std::exception_ptr inner)
        : AdException(std::move(message), std::move(inner)) {}
};

class AdShowException : public AdException {
public:
    explicit AdShowException(std::string message) : AdException(std::move(message)) {}
    AdShowException(std::string message, std::exception_ptr inner)
        : AdException(std::move(message), std::move(inner)) {}
};

class AdHideException : public AdException {
public:
    explicit AdHideException(std::string message) : AdException(std::move(message)) {}
    AdHideException(std::string message, std::exception_ptr inner)
        : AdException(std::move(message), std::move(inner)) {}
};

}  // namespace ads
