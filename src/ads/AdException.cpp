/*
 * Builds the ad exceptions. The cause's message is copied out as text at construction, so it
 * outlives serialisation, which drops the exception pointer.
 */
#include "ads/AdException.h"

#include <utility>

namespace ads {

namespace {
std::string MessageOf(const std::exception_ptr& inner) {
    if (!inner) return {};
    try {
        std::rethrow_exception(inner);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}
}  // namespace

AdException::AdException() : message_("AdException") {}

AdException::AdException(std::string message) : message_(std::move(message)) {}

// The message is read from the member inner_, as the parameter is already moved from; inner_ must
// therefore stay declared before inner_message_.
AdException::AdException(std::string message, std::exception_ptr inner)
    : message_(std::move(message)), inner_(std::move(inner)), inner_message_(MessageOf(inner_)) {}

AdException::AdException(const Serialized& data)
    : message_(data.message), inner_message_(data.inner_message) {}

}  // namespace ads
