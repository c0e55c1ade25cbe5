/*
 * Accepts a mail address by listing what is allowed: the text is cut at its only '@', and both
 * halves must pass their own character and length checks. A character outside those lists, such as
 * '?', ',', '%' or a space, makes the whole address fail.
 */
#include "platform/core/MailAddress.h"

namespace platform {

namespace {

bool IsAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool IsPlainLocalPart(std::string_view local) {
    // A leading '-' would read as an option to a program that takes the address as a word.
    if (local.empty() || local.size() > 64 || local.front() == '.' || local.front() == '-' ||
        local.back() == '.' || local.find("..") != std::string_view::npos)
        return false;
    for (char c : local)
        if (!IsAlnum(c) && c != '.' && c != '_' && c != '+' && c != '-') return false;
    return true;
}

bool IsPlainDomain(std::string_view domain) {
    if (domain.find('.') == std::string_view::npos) return false;
    size_t start = 0;
    // The "<=" gives a trailing dot its own turn: in "a.b." start reaches 4, the size, and the
    // empty label there is refused.
    while (start <= domain.size()) {
        size_t end = domain.find('.', start);
        if (end == std::string_view::npos) end = domain.size();
        std::string_view label = domain.substr(start, end - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
            return false;
        for (char c : label)
            if (!IsAlnum(c) && c != '-') return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

bool IsPlainMailAddress(std::string_view address) {
    if (address.size() > 254) return false;
    const size_t at = address.find('@');
    // A second '@' is refused here, before the halves are looked at.
    if (at == std::string_view::npos || address.find('@', at + 1) != std::string_view::npos)
        return false;
    return IsPlainLocalPart(address.substr(0, at)) && IsPlainDomain(address.substr(at + 1));
}

}  // namespace platform
