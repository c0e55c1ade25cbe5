// Reading values out of a settings document, and the limits on what is parsed at all.
#include <gtest/gtest.h>

#include <exception>
#include <string>
#include <vector>

#include "net/XMLExtension.h"
#include "net/XmlDocument.h"
#include "net/XmlException.h"

namespace {

// White space is dropped inside a value as well as around it, so " 1 2 " reads as 12. The bytes E3
// 80 80 are the full-width space U+3000, which goes too. The literal is split before "b" because b
// is a hex digit and would otherwise be taken into the escape.
TEST(XMLExtension, ReadsTypedValuesWithoutWhiteSpace) {
    net::XmlDocument doc;
    std::string error;
    ASSERT_TRUE(doc.Parse(
        "<settings><n> 1 2 </n><f>0.5</f><bad>4x</bad><list>1, x ,3</list><s> a\xE3\x80\x80"
        "b </s><empty/></settings>",
        error))
        << error;
    using net::XMLExtension;
    EXPECT_EQ(XMLExtension::IntParse(doc, "settings/n"), 12);
    EXPECT_FLOAT_EQ(XMLExtension::SingleParse(doc, "settings/f"), 0.5f);
    EXPECT_DOUBLE_EQ(XMLExtension::DecimalParse(doc, "settings/f"), 0.5);
    // A number must be valid as a whole: "4x" gives 0, not 4. A missing element gives 0 too, so
    // callers cannot tell either from a real 0.
    EXPECT_EQ(XMLExtension::IntParse(doc, "settings/bad"), 0);
    EXPECT_EQ(XMLExtension::IntParse(doc, "settings/missing"), 0);
    // A bad item in a list becomes 0 and keeps its place, so the positions of the others do not
    // shift.
    EXPECT_EQ(XMLExtension::IntParses(doc, "settings/list"), (std::vector<int>{1, 0, 3}));
    EXPECT_EQ(XMLExtension::StringParses(doc, "settings/list"),
              (std::vector<std::string>{"1", "x", "3"}));
    EXPECT_EQ(XMLExtension::StringParse(doc, "settings/s"), "ab");
    // An element that is present but empty is a valid empty string; a missing one raises, as the
    // next test shows.
    EXPECT_EQ(XMLExtension::StringParse(doc, "settings/empty"), "");
    // One matching part is enough: "do" occurs in "adon", "x" does not.
    EXPECT_TRUE(XMLExtension::MultipleContains("adon", {"x", "do"}));
    EXPECT_FALSE(XMLExtension::MultipleContains("adon", {"x", "y"}));
}

// A missing element and a path that is not valid XPath raise the same outer message. The cause
// travels as a nested exception, and rethrow_if_nested throws only when there is one, so the last
// check fails if the cause is lost.
TEST(XMLExtension, StringParseRaisesWithThePathAndTheCause) {
    net::XmlDocument doc;
    std::string error;
    ASSERT_TRUE(doc.Parse("<settings/>", error)) << error;
    for (const char* path : {"settings/missing", "settings/[bad"}) {
        SCOPED_TRACE(path);
        try {
            net::XMLExtension::StringParse(doc, path);
            ADD_FAILURE() << "no exception";
        } catch (const net::XmlException& e) {
            EXPECT_EQ(std::string(e.what()), std::string(path) + " Load Exception");
            EXPECT_THROW(std::rethrow_if_nested(e), net::XmlException);
        }
    }
}

// Text is joined in document order across all levels, without attribute values; an attribute has
// to be addressed by its own path. Missing and BadPath stay distinct so that a wrong path is not
// mistaken for absent data.
TEST(XmlDocument, InnerTextTakesTheTextOfEveryElementInside) {
    net::XmlDocument doc;
    std::string error, text, message;
    ASSERT_TRUE(doc.Parse("<a><b x=\"attr\">one<c>two<d>three</d></c>four</b><e/></a>", error));
    EXPECT_EQ(doc.InnerText("a/b", text, message), net::XmlDocument::Lookup::Found);
    EXPECT_EQ(text, "onetwothreefour");
    EXPECT_EQ(doc.InnerText("a/b/@x", text, message), net::XmlDocument::Lookup::Found);
    EXPECT_EQ(text, "attr");
    EXPECT_EQ(doc.InnerText("a/e", text, message), net::XmlDocument::Lookup::Found);
    EXPECT_EQ(text, "");
    EXPECT_EQ(doc.InnerText("a/none", text, message), net::XmlDocument::Lookup::Missing);
    EXPECT_EQ(doc.InnerText("a/[", text, message), net::XmlDocument::Lookup::BadPath);
}

// Builds depth elements inside each other around one character, 7 * depth + 1 bytes: Nested(9) is
// 64 bytes, so in the table below it meets the depth limit and not the size limit.
std::string Nested(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<e>";
    text += "x";
    for (int i = 0; i < depth; ++i) text += "</e>";
    return text;
}

TEST(XmlDocument, RefusesWhatIsLargerOrDeeperThanItsLimits) {
    const platform::AnswerLimits limits{1024, 8};
    struct Case {
        const char* what;
        std::string text;
        std::string error;  // empty: parsed
    };
    // The tags <r> and </r> take 7 bytes, so 1017 characters fill exactly 1024 and one more is
    // refused. In the sibling case r adds a level to the eight, making nine, and the closed <a/>
    // before them must not disturb the count.
    const std::vector<Case> cases = {
        {"at the depth limit", Nested(8), ""},
        {"one deeper", Nested(9), "nested deeper than 8 levels"},
        {"deep under a shallow sibling", "<r><a/>" + Nested(8) + "</r>", "nested deeper"},
        {"at the size limit", "<r>" + std::string(1024 - 7, 'x') + "</r>", ""},
        {"one byte more", "<r>" + std::string(1024 - 6, 'x') + "</r>", "more than 1024"},
        {"not well-formed", "<r><a></r>", "at offset"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        net::XmlDocument doc;
        std::string error, text, message;
        EXPECT_EQ(doc.Parse(c.text, error, limits), c.error.empty()) << error;
        if (c.error.empty()) {
            EXPECT_EQ(doc.InnerText("/*", text, message), net::XmlDocument::Lookup::Found);
        } else {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            EXPECT_EQ(doc.InnerText("/*", text, message), net::XmlDocument::Lookup::Missing)
                << "a refused document leaves none behind";
        }
    }
}

// The first text is 1400001 bytes and also far too deep, yet the error names the size, so that
// limit is checked first. The second is 7001 bytes and is refused for its depth.
TEST(XmlDocument, AHugeDeepAnswerIsRefusedByTheDefaultLimits) {
    net::XmlDocument doc;
    std::string error;
    EXPECT_FALSE(doc.Parse(Nested(200000), error));
    EXPECT_NE(error.find("more than"), std::string::npos) << error;
    EXPECT_FALSE(doc.Parse(Nested(1000), error));
    EXPECT_NE(error.find("nested deeper"), std::string::npos) << error;
}

}  // namespace
