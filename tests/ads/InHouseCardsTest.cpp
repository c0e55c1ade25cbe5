// The in-house ad page's data: which answers make cards, and what a card keeps of a game.
#include <gtest/gtest.h>

#include "ads/InHouseCards.h"
#include "platform/core/StringUtil.h"

using ads::InHouseCards;

namespace {

// Passed to Parse as its check for pictures. It does not know "jisha_game_default", yet the cases
// expect that name, so the fallback is used without passing this check.
bool KnownSprite(const std::string& name) {
    return name == "jisha_game_clock" || name == "jisha_game_train";
}

struct CardsCase {
    const char* name;
    const char* body;
    bool cards;                        // a card page at all
    std::string heading;               // when it is one
    // An empty field leaves nothing between its bars: a card with only a title reads
    // "Train||jisha_game_default|".
    std::vector<std::string> entries;  // "title|text|picture|link" per card
};

class CardsParse : public testing::TestWithParam<CardsCase> {};

TEST_P(CardsParse, KeepsWhatACardCanShowAndDropsTheRest) {
    const CardsCase& c = GetParam();
    auto page = InHouseCards::Parse(c.body, &KnownSprite);
    // Fatal on a mismatch, because the lines below read the page whenever there is one.
    ASSERT_EQ(page.has_value(), c.cards);
    // For a body that is no card page the refusal is the whole result; the heading and entries of
    // such a case are not looked at.
    if (!page) return;
    EXPECT_EQ(page->heading, c.heading);
    std::vector<std::string> entries;
    for (const auto& card : page->cards)
        entries.push_back(card.title + "|" + card.text + "|" + card.picture + "|" + card.link);
    EXPECT_EQ(entries, c.entries);
}

// The rows also pin smaller rules: blanks around a title are trimmed, a line break or tab becomes
// a space, and a list entry that is not an object, such as 7, is skipped without losing the page.
// A bad picture falls back to the default and a bad link to nothing, but the card stays.
INSTANTIATE_TEST_SUITE_P(
    Bodies, CardsParse,
    testing::Values(
        CardsCase{"AFullGame",
                  R"({"heading": "Ours", "games": [{"title": "Clock",
            "text": "Wind it.", "picture": "jisha_game_clock", "link": "https://g.example/c"}]})",
                  true,
                  "Ours",
                  {"Clock|Wind it.|jisha_game_clock|https://g.example/c"}},
        CardsCase{"OnlyATitle",
                  R"({"games": [{"title": "  Train  "}]})",
                  true,
                  InHouseCards::DEFAULT_HEADING,
                  {"Train||jisha_game_default|"}},
        // A picture must be one of the app's, by a plain name; a link a web address.
        CardsCase{"UnsafePictureAndLink",
                  R"({"games": [{"title": "T",
            "picture": "../../etc/passwd", "link": "javascript:void 0"},
            {"title": "U", "picture": "jisha_game_nope", "link": "file:///x"}]})",
                  true,
                  InHouseCards::DEFAULT_HEADING,
                  {"T||jisha_game_default|", "U||jisha_game_default|"}},
        CardsCase{"GamesWithoutTitlesAreLeftOut",
                  R"({"games": [{"text": "no title"}, 7, {"title": ""}, {"title": "Kept"}]})",
                  true,
                  InHouseCards::DEFAULT_HEADING,
                  {"Kept||jisha_game_default|"}},
        CardsCase{"ABreakInATextIsASpace",
                  R"({"games": [{"title": "A\nB", "text": "c\td"}]})",
                  true,
                  InHouseCards::DEFAULT_HEADING,
                  {"A B|c d|jisha_game_default|"}},
        CardsCase{"HtmlIsNoCardPage", "<html><title>x</title></html>", false, "", {}},
        CardsCase{"NoGamesIsNoCardPage", R"({"heading": "x"})", false, "", {}},
        CardsCase{"GamesNotAListIsNoCardPage", R"({"games": {"title": "x"}})", false, "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The parameterised suite above runs under the name Bodies/CardsParse, so this plain test does not
// clash with its fixture.
TEST(CardsParse, LongTextsAreCutAndTheListToWhatThePageShows) {
    std::string games;
    // Ten games with titles of 80 characters and texts of 200, meant to exceed all three limits at
    // once. The comma goes before each game but the first, which keeps the JSON valid.
    for (int i = 0; i < 10; ++i)
        games += std::string(i ? "," : "") + R"({"title": ")" + std::string(80, 'x') +
                 R"(", "text": ")" + std::string(200, 'y') + R"("})";
    auto page = InHouseCards::Parse(R"({"games": [)" + games + "]}", &KnownSprite);
    ASSERT_TRUE(page);
    // Fatal, so that the first card is not read from a list of the wrong size.
    ASSERT_EQ(page->cards.size(), platform::WebView::MAX_CARDS);
    // Cut with an ellipsis, counted in characters.
    EXPECT_EQ(platform::Utf8Length(page->cards[0].title), InHouseCards::MAX_TITLE_CHARS);
    // The limit includes the ellipsis. That is three bytes in UTF-8 but one character, so a byte
    // count here would come out two too high.
    EXPECT_EQ(platform::Utf8Length(page->cards[0].text), InHouseCards::MAX_TEXT_CHARS);
    EXPECT_TRUE(page->cards[0].text.ends_with("\xE2\x80\xA6"));
}

}  // namespace
