/*
 * Parses XML into a pugixml tree and answers XPath lookups on it. Parse checks the size before the
 * parser runs and the element depth once the tree exists, and empties the document on each
 * failure. InnerText then reads from whatever tree the last Parse left. Both tree walks use
 * sibling and parent links instead of recursion, so deep input cannot exhaust the call stack.
 */
#include "net/XmlDocument.h"

#include <pugixml.hpp>

namespace net {

struct XmlDocument::Impl {
    pugi::xml_document document;
};

XmlDocument::XmlDocument() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, as unique_ptr needs to delete it. A moved-from document
// has no Impl and must be assigned to before it is used again.
XmlDocument::~XmlDocument() = default;
XmlDocument::XmlDocument(XmlDocument&&) noexcept = default;
XmlDocument& XmlDocument::operator=(XmlDocument&&) noexcept = default;

namespace {

// Walked without recursion: the depth is what is being checked.
int Depth(const pugi::xml_node& root, int stop_above) {
    // `depth` is the number of ancestors below the root, so an element counts as depth + 1 and
    // text does not count: <a><b>t</b></a> gives 2.
    int depth = 0, deepest = 0;
    pugi::xml_node node = root.first_child();
    while (node) {
        if (node.type() == pugi::node_element) deepest = std::max(deepest, depth + 1);
        // One level too many settles the answer, so the rest of the tree is not walked.
        if (deepest > stop_above) return deepest;
        if (node.first_child()) {
            node = node.first_child();
            ++depth;
            continue;
        }
        // Climbs until some ancestor has a next sibling; reaching the root means the walk is
        // complete.
        while (node && !node.next_sibling() && node != root) {
            node = node.parent();
            --depth;
        }
        if (!node || node == root) break;
        node = node.next_sibling();
    }
    return deepest;
}

// Collects text in document order: <a>x<b>y</b>z</a> gives "xyz". A node without children adds
// nothing.
void AppendInnerText(const pugi::xml_node& top, std::string& out) {
    pugi::xml_node node = top.first_child();
    while (node) {
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
            out += node.value();
        if (node.type() == pugi::node_element && node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node != top && !node.next_sibling()) node = node.parent();
        if (node == top) break;
        node = node.next_sibling();
    }
}

}  // namespace

bool XmlDocument::Parse(std::string_view text, std::string& error,
                        const platform::AnswerLimits& limits) {
    // Reset first, so that a refusal for size also leaves no earlier document behind.
    impl_->document.reset();
    error = platform::CheckSizeLimit(text, limits);
    if (!error.empty()) return false;
    pugi::xml_parse_result result = impl_->document.load_buffer(text.data(), text.size());
    if (!result) {
        error = std::string(result.description()) + " at offset " + std::to_string(result.offset);
        // pugixml can keep the part it read before the error.
        impl_->document.reset();
        return false;
    }
    // A depth equal to the limit is accepted: with 32, the 33rd level is refused.
    if (Depth(impl_->document, limits.max_depth) > limits.max_depth) {
        error = "nested deeper than " + std::to_string(limits.max_depth) + " levels";
        impl_->document.reset();
        return false;
    }
    return true;
}

XmlDocument::Lookup XmlDocument::InnerText(const std::string& path, std::string& text,
                                           std::string& message) const {
    text.clear();
    pugi::xpath_node found;
    try {
        pugi::xpath_query query(path.c_str());
        // Throws as well when a valid expression does not select nodes, such as count(a), so that
        // also ends as BadPath.
        found = query.evaluate_node(impl_->document);
    } catch (const pugi::xpath_exception& e) {
        message = std::string(e.what()) + ": " + path;
        return Lookup::BadPath;
    }
    if (found.attribute()) {
        text = found.attribute().value();
    } else if (found.node()) {
        pugi::xml_node node = found.node();
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
            text = node.value();
        else
            AppendInnerText(node, text);
    } else {
        message = "No node at " + path;
        return Lookup::Missing;
    }
    return Lookup::Found;
}

}  // namespace net
