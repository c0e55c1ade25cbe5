// A mail address from the settings, checked before it goes into a "mailto:" address for the
// mail program. A mailto reader takes everything after '?' as header fields (cc, bcc, body,
// attachments in some programs) and ',' as another recipient, so an address setting that
// carries any of them would change what the mail program is asked to do.
#pragma once

#include <string_view>

namespace platform {

// True for local@domain and nothing more: an ASCII local part of letters, digits and
// . _ + - (not starting with '.' or '-', not ending with '.', no "..", at most 64 bytes), a
// domain of dotted
// labels of letters, digits and '-' (neither starting nor ending with '-') with at least one
// dot, at most 254 bytes in all.
bool IsPlainMailAddress(std::string_view address);

}  // namespace platform
