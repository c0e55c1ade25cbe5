/*
 * Exercises the layered settings store and the check that keeps file names inside a folder.
 * Settings come from files, environment variables and command-line overrides, and a lookup picks
 * the strongest source that has the name. Files are written to a scratch folder, loaded in order
 * and read back through typed getters with fallbacks. The remaining cases cover malformed lines,
 * byte order marks, masking of secrets and names that lead out of their folder, by symbolic link
 * too.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/core/Config.h"
#include "platform/core/Paths.h"
#include "support/TempDir.h"

using platform::Config;
using platform::Paths;
namespace fs = std::filesystem;

namespace {

// A scratch folder with a helper that writes a file into it and gives its path.
class TempDir : public testing_support::TempDir {
public:
    TempDir() : testing_support::TempDir("escape-cfg") {}
    fs::path Write(const std::string& name, const std::string& text) const {
        testing_support::WriteFile(Path() / name, text);
        return Path() / name;
    }
};

}  // namespace

TEST(Config, LaterSourcesOverrideEarlierOnes) {
    TempDir dir;
    Config c;
    ASSERT_TRUE(c.LoadFile(
        dir.Write("a.ini", "# defaults\nDOMAIN = a.example\nweb.timeout = 30\nads.fill_rate=0.5\n")
            .string()));
    ASSERT_TRUE(c.LoadFile(dir.Write("b.ini", "web.timeout = 12\n").string()));
    EXPECT_EQ(c.Get("DOMAIN"), "a.example");
    EXPECT_EQ(c.GetInt("web.timeout", 0), 12);  // the player's file over the project's
    ::setenv("ESCAPE_WEB_TIMEOUT", "7", 1);
    EXPECT_EQ(c.GetInt("web.timeout", 0), 7);  // the environment over files
    ASSERT_TRUE(c.ApplyOverride("web.timeout=3"));
    EXPECT_EQ(c.GetInt("web.timeout", 0), 3);  // --set over everything
    ::unsetenv("ESCAPE_WEB_TIMEOUT");
    EXPECT_DOUBLE_EQ(c.GetFloat("ads.fill_rate", 1), 0.5);
    EXPECT_EQ(c.GetInt("missing", 42), 42);
    EXPECT_EQ(c.GetInt("DOMAIN", 42), 42);  // not a number: the fallback
    EXPECT_FALSE(c.ApplyOverride("no equals sign"));
}

TEST(Config, AMalformedLineNamesFileAndLineAndAMissingFileIsNoError) {
    TempDir dir;
    Config c;
    std::string error;
    EXPECT_TRUE(c.LoadFile((dir.Path() / "absent.ini").string(), &error));
    // The blank second line counts, so the reported number, 3, matches what an editor shows.
    auto bad = dir.Write("bad.ini", "a = 1\n\njust words\n");
    EXPECT_FALSE(c.LoadFile(bad.string(), &error));
    EXPECT_EQ(error, bad.string() + ":3: expected NAME = VALUE");
}

TEST(Config, AByteOrderMarkAtTheStartIsNotPartOfTheFirstName) {
    TempDir dir;
    // The mark may stand before a setting or before a comment; if it were kept, the "#" would no
    // longer be the first character and the line would be malformed. The "\r\n" on the second line
    // checks that no carriage return ends up in the value.
    for (const char* first : {"web.timeout = 12\n", "# comment\n"}) {
        SCOPED_TRACE(first);
        Config c;
        std::string error;
        ASSERT_TRUE(c.LoadFile(
            dir.Write("bom.ini", std::string("\xEF\xBB\xBF") + first + "DOMAIN = b.example\r\n")
                .string(),
            &error))
            << error;
        EXPECT_EQ(c.Get("DOMAIN"), "b.example");
        if (first[0] == 'w') EXPECT_EQ(c.GetInt("web.timeout", 0), 12);
    }
    // Only at the start: elsewhere it stays part of the line.
    Config c;
    // Here the mark becomes part of the name, so plain "b" is not found. The literal is split
    // because b is a hex digit and would extend the escape before it.
    ASSERT_TRUE(c.LoadFile(dir.Write("mid.ini",
                                     "a = 1\n\xEF\xBB\xBF"
                                     "b = 2\n")
                               .string()));
    EXPECT_FALSE(c.Find("b"));
}

TEST(Config, SecretsAreMaskedWhenDescribed) {
    Config c;
    c.Set("crypt.key", "0123456789abcdef0123456789abcdef");
    c.Set("crypt.iv", "fedcba9876543210fedcba9876543210");
    c.Set("MEDIATION_SDK_KEY", "sdk");
    c.Set("DOMAIN", "127.0.0.1");
    // The mask has eight characters for a 32-character key and for a three-letter one, so it does
    // not reveal the length.
    for (auto& [name, shown] : c.Describe()) {
        std::string want = name == "DOMAIN" ? "127.0.0.1" : "********";
        EXPECT_EQ(shown, want) << name;
    }
    EXPECT_EQ(Config::EnvName("crypt.key"), "ESCAPE_CRYPT_KEY");
}

TEST(Paths, ConfineKeepsNamesInsideTheirFolder) {
    TempDir dir;
    fs::create_directories(dir.Path() / "cache" / "json");
    fs::create_directories(dir.Path() / "outside");
    // The link lies inside the root but leads out of it. "link/secret" contains no "..", so
    // comparing the text of the path is not enough to refuse it.
    fs::create_directory_symlink(dir.Path() / "outside", dir.Path() / "cache" / "link");
    fs::path root = dir.Path() / "cache";
    struct Case {
        const char* name;
        bool allowed;
    };
    const Case cases[] = {
        {"settings.json", true}, {"json/a.json", true},  {"../escape.log", false},
        {"json/../../x", false}, {"/etc/passwd", false}, {"", false},
        {"link/secret", false},  {".", false},
    };
    for (const auto& tc : cases) {
        auto p = Paths::Confine(root, tc.name);
        EXPECT_EQ(p.has_value(), tc.allowed) << tc.name;
        if (p) {
            // An accepted name comes back as plain root / name, and the file need not exist:
            // settings.json is not created here.
            EXPECT_EQ(*p, root / tc.name);
        }
    }
    // The explicit length keeps the zero byte in the string. File functions that take C strings
    // would stop there and open "a" instead.
    EXPECT_FALSE(Paths::Confine(root, std::string("a\0b", 3)).has_value());
}
