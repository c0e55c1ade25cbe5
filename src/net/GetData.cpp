/*
 * Turns one parameter into query text that callers can append unchanged.
 */
#include "net/GetData.h"

#include "platform/services/WebClient.h"

namespace net {

std::string GetData::ToString() const {
    return "&" + platform::WebClient::Escape(key) + "=" + platform::WebClient::Escape(value);
}

}  // namespace net
