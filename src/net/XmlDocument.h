// A parsed XML document, the parser (pugixml) kept inside its implementation. Documents come
// from the network, so parsing refuses what is larger or deeper than its limits before the
// tree is used.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/core/AnswerLimits.h"

namespace net {

class XmlDocument {
public:
    // The remote settings document is three elements deep and a few kilobytes long.
    static constexpr platform::AnswerLimits DEFAULT_LIMITS{256 * 1024, 32};

    XmlDocument();
    ~XmlDocument();
    XmlDocument(XmlDocument&&) noexcept;
    XmlDocument& operator=(XmlDocument&&) noexcept;

    // Replaces the document with `text`. False, with the document empty and `error` saying why
    // (the parser's description and offset, or the limit passed), when it is not well-formed or
    // not within `limits`.
    bool Parse(std::string_view text, std::string& error,
               const platform::AnswerLimits& limits = DEFAULT_LIMITS);

    enum class Lookup {
        Found,
        Missing,  // the path matches no node
        BadPath,  // the path is not a valid XPath expression
    };
    // The inner text of the first node at the XPath `path` (an attribute's value, or the text
    // of a node and of every element inside it). `message` says what went wrong when the answer
    // is not Found.
    Lookup InnerText(const std::string& path, std::string& text, std::string& message) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace net
