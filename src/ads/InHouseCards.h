// The maker's in-house ad page as data: the games it offers, read from the page's answer.
//
//   { "heading": "More escapes from the makers of Quillon",
//     "games": [ { "title": "The Lighthouse Keeper's Clock",
//                  "text": "Wind the clock, follow the light.",
//                  "picture": "jisha_game_clock",
//                  "link": "https://games.example/clock" }, ... ] }
//
// "games" is required (an array of objects, each with a non-empty "title"); "heading", "text",
// "picture" and "link" are optional. A picture names a sprite of the app (lower-case letters,
// digits and "_"); an unknown or unnamed one shows DEFAULT_PICTURE. A link that is not an http
// or https address leaves its card inert. Texts are cut to a card's room, the list to
// WebView::MAX_CARDS. Anything that is not this shape is no card page (nullopt).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/WebView.h"

namespace ads {

struct InHouseCards {
    static constexpr const char* DEFAULT_PICTURE = "jisha_game_default";
    static constexpr const char* DEFAULT_HEADING = "More games";
    static constexpr size_t MAX_TITLE_CHARS = 48;
    static constexpr size_t MAX_TEXT_CHARS = 90;

    std::string heading;
    std::vector<platform::WebView::Card> cards;

    // `sprite_exists` says whether a picture name is a sprite of the app.
    static std::optional<InHouseCards> Parse(std::string_view body,
                                             bool (*sprite_exists)(const std::string&));
    // A sprite file of that name under the app's assets.
    static bool SpriteExists(const std::string& name);
};

}  // namespace ads
