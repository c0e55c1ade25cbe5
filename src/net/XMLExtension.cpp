/*
 * Turns XPath lookups into cleaned, typed values. Most reads go through Read, which makes a failed
 * lookup an empty text, so a number becomes 0. StringParse does its own lookup, because it has to
 * tell a missing node from an empty one and throws for the former. The list reads clean the whole
 * text first and split it at commas afterwards.
 */
#include "net/XMLExtension.h"

#include <exception>

#include "net/XMLDebug.h"
#include "net/XmlException.h"
#include "platform/core/StringUtil.h"

namespace net {

namespace {

// Integers have a parser of their own; float goes through double and is then narrowed.
template <class T>
T ParseOr0(std::string_view text) {
    if constexpr (std::is_same_v<T, int>) {
        return platform::ParseInt(text).value_or(0);
    } else {
        return static_cast<T>(platform::ParseDouble(text).value_or(0.0));
    }
}

template <class T>
std::vector<T> ParseList(const std::string& text) {
    std::vector<T> out;
    // A piece that does not parse keeps its place as 0, so "1,x,3" gives 1, 0, 3 and later
    // positions do not shift.
    for (const std::string& piece : platform::Split(text, ',')) out.push_back(ParseOr0<T>(piece));
    return out;
}

}  // namespace

XMLExtension::Lookup XMLExtension::InnerText(const XmlDocument& document, const std::string& path,
                                             std::string& text, std::string& message) {
    return document.InnerText(path, text, message);
}

std::string XMLExtension::XMLReplace(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    static constexpr std::string_view IDEOGRAPHIC_SPACE = "\xE3\x80\x80";
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\n' || c == ' ' || c == '\t') continue;
        // The ideographic space is three bytes in UTF-8, so it is compared as a sequence. Near the
        // end substr returns fewer bytes, which simply do not match.
        if (text.substr(i, IDEOGRAPHIC_SPACE.size()) == IDEOGRAPHIC_SPACE) {
            // Skips two bytes here and the third through the loop's own ++i.
            i += IDEOGRAPHIC_SPACE.size() - 1;
            continue;
        }
        out += c;
    }
    return out;
}

std::string XMLExtension::Read(const XmlDocument& document, const std::string& path) {
    std::string text, message;
    // The reason in `message` is dropped, so callers cannot tell a bad path from a missing node or
    // an empty value.
    if (InnerText(document, path, text, message) != Lookup::Found) return "";
    return XMLReplace(text);
}

void XMLExtension::LogParam(std::string_view variable, const std::string& value) {
    XMLDebug::Log("LoadXml-->" + std::string(variable) + ":" + value);
}

double XMLExtension::DecimalParse(const XmlDocument& document, const std::string& path) {
    double v = ParseOr0<double>(Read(document, path));
    XMLParamDebug(path, v);
    return v;
}

float XMLExtension::SingleParse(const XmlDocument& document, const std::string& path) {
    float v = ParseOr0<float>(Read(document, path));
    XMLParamDebug(path, v);
    return v;
}

int XMLExtension::IntParse(const XmlDocument& document, const std::string& path) {
    int v = ParseOr0<int>(Read(document, path));
    XMLParamDebug(path, v);
    return v;
}

std::string XMLExtension::StringParse(const XmlDocument& document, const std::string& path) {
    std::string text, message;
    try {
        // Thrown inside the try so that the handler below nests it as the cause; throw_with_nested
        // picks up the exception being handled.
        if (InnerText(document, path, text, message) != Lookup::Found) throw XmlException(message);
    } catch (...) {
        std::throw_with_nested(XmlException(path + " Load Exception"));
    }
    std::string v = XMLReplace(text);
    XMLParamDebug(path, v);
    return v;
}

std::vector<double> XMLExtension::DecimalParses(const XmlDocument& document,
                                                const std::string& path) {
    std::string text = Read(document, path);
    // Logs the text before it is split and parsed, so a malformed piece stays visible; the
    // single-number reads log the parsed result, where it shows as 0.
    XMLParamDebug(path, text);
    return ParseList<double>(text);
}

std::vector<float> XMLExtension::SingleParses(const XmlDocument& document,
                                              const std::string& path) {
    std::string text = Read(document, path);
    XMLParamDebug(path, text);
    return ParseList<float>(text);
}

std::vector<int> XMLExtension::IntParses(const XmlDocument& document, const std::string& path) {
    std::string text = Read(document, path);
    XMLParamDebug(path, text);
    return ParseList<int>(text);
}

std::vector<std::string> XMLExtension::StringParses(const XmlDocument& document,
                                                    const std::string& path) {
    std::string text = Read(document, path);
    XMLParamDebug(path, text);
    return platform::Split(text, ',');
}

bool XMLExtension::MultipleContains(std::string_view text, const std::vector<std::string>& str) {
    for (const std::string& s : str) {
        // An empty string in `str` matches every text, while an empty list matches none.
        if (text.find(s) != std::string_view::npos) return true;
    }
    return false;
}

}  // namespace net
