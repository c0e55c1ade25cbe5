// Reading values out of an XML document by XPath. Each read takes the inner text of the first
// node at the path and removes every line feed, space, ideographic space (U+3000) and tab from
// it (XMLReplace), so values cannot contain white space. Numbers that do not parse are 0; each
// read logs its path and value through XMLDebug.
#pragma once

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "net/XmlDocument.h"

namespace net {

class XMLExtension {
public:
    using Lookup = XmlDocument::Lookup;
    // The inner text of the first node at `path`, before XMLReplace. `message` says what went
    // wrong when the answer is not Found.
    static Lookup InnerText(const XmlDocument& document, const std::string& path, std::string& text,
                            std::string& message);

    static std::string XMLReplace(std::string_view text);

    static double DecimalParse(const XmlDocument& document, const std::string& path);
    static float SingleParse(const XmlDocument& document, const std::string& path);
    static int IntParse(const XmlDocument& document, const std::string& path);
    // Throws XmlException "<path> Load Exception", the cause nested, when the path is not
    // valid or matches nothing.
    static std::string StringParse(const XmlDocument& document, const std::string& path);

    // The text split at ",".
    static std::vector<double> DecimalParses(const XmlDocument& document, const std::string& path);
    static std::vector<float> SingleParses(const XmlDocument& document, const std::string& path);
    static std::vector<int> IntParses(const XmlDocument& document, const std::string& path);
    static std::vector<std::string> StringParses(const XmlDocument& document,
                                                 const std::string& path);

    // Logs "LoadXml-->" + variable + ":" + value through XMLDebug.
    template <class T>
    static void XMLParamDebug(std::string_view variable, const T& obj) {
        LogParam(variable, StringBuild(obj));
    }
    static bool MultipleContains(std::string_view text, const std::vector<std::string>& str);
    template <class... T>
    static std::string StringBuild(const T&... objects) {
        std::ostringstream s;
        (s << ... << objects);
        return s.str();
    }

    XMLExtension() = delete;

private:
    static void LogParam(std::string_view variable, const std::string& value);
    // The cleaned text at `path`; empty when there is none.
    static std::string Read(const XmlDocument& document, const std::string& path);
};

}  // namespace net
