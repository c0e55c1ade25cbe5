/*
 * Turns the in-house page's JSON answer into cards ready to show. A wrong overall shape rejects
 * the whole page, while a bad entry is skipped and a bad optional field falls back to a default or
 * to empty. Text cleans and shortens each string before the other checks see it.
 */
#include "ads/InHouseCards.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/core/Paths.h"
#include "platform/core/StringUtil.h"

namespace ads {

namespace {

std::string Text(const nlohmann::json& obj, const char* key, size_t max_chars) {
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_string()) return {};
    std::string text = platform::Trim(it->get<std::string>());
    // One line on a card: breaks and tabs read as spaces.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    // The cut leaves one character for the ellipsis, so max_chars must be at least 1. A
    // 60-character title with a limit of 48 keeps 47 and the ellipsis.
    if (platform::Utf8Length(text) > max_chars)
        text = platform::Utf8Prefix(text, max_chars - 1) + "\xE2\x80\xA6";
    return text;
}

bool PlainName(const std::string& name) {
    // The name becomes part of a file path in SpriteExists, so dots and slashes are refused.
    if (name.empty() || name.size() > 64) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

}  // namespace

bool InHouseCards::SpriteExists(const std::string& name) {
    std::error_code ec;
    const std::filesystem::path dir = platform::Paths::AssetsDir() / "sprites";
    // With the error code overload, a file system error reads as "not found" instead of throwing.
    return std::filesystem::exists(dir / (name + ".svg"), ec) ||
           std::filesystem::exists(dir / (name + ".png"), ec);
}

std::optional<InHouseCards> InHouseCards::Parse(std::string_view body,
                                                bool (*sprite_exists)(const std::string&)) {
    // The false turns parse exceptions off; bad JSON comes back as a discarded value.
    nlohmann::json doc = nlohmann::json::parse(body, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
    auto games = doc.find("games");
    if (games == doc.end() || !games->is_array()) return std::nullopt;
    InHouseCards page;
    page.heading = Text(doc, "heading", MAX_TITLE_CHARS);
    if (page.heading.empty()) page.heading = DEFAULT_HEADING;
    for (const nlohmann::json& game : *games) {
        // Only accepted cards count towards the limit, so skipped entries take no place.
        if (page.cards.size() == platform::WebView::MAX_CARDS) break;
        if (!game.is_object()) continue;
        platform::WebView::Card card;
        card.title = Text(game, "title", MAX_TITLE_CHARS);
        if (card.title.empty()) continue;
        card.text = Text(game, "text", MAX_TEXT_CHARS);
        card.picture = Text(game, "picture", 64);
        // An overlong picture name fails too, as its added ellipsis is not a plain character. A
        // null sprite_exists gives every card the default picture.
        if (!PlainName(card.picture) || !sprite_exists || !sprite_exists(card.picture))
            card.picture = DEFAULT_PICTURE;
        card.link = Text(game, "link", 2048);
        if (!platform::WebView::IsOpenableUrl(card.link)) card.link.clear();
        page.cards.push_back(std::move(card));
    }
    return page;
}

}  // namespace ads
