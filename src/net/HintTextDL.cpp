/*
 * Reads packed hint and answer files into the datas map and looks texts up by numbered keys. Init
 * sets the stage and hands on to TextDL, which loads each file through TextLoad; DataDeserialize
 * then splits the text into pieces and stores their keys and values. The keys in the files must
 * have the form that Key builds, or GetData will not find them. LoadStage runs this path three
 * times and reads each text before the next load. The check at the end applies the same splitting
 * and reports entries the loader would skip or blank.
 */
#include "net/HintTextDL.h"

#include <exception>
#include <fstream>
#include <sstream>
#include <string_view>

#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/StringUtil.h"
#include "platform/headless/AssetCheck.h"
#include "platform/services/WebClient.h"

namespace net {

using platform::Routine;

ESCAPE_REGISTER_COMPONENT(HintTextDL, platform::Component) {
    type.Field("splittags", &HintTextDL::splittags);
    type.Field("stageid", &HintTextDL::stageid);
}

namespace {

constexpr std::string_view FULLWIDTH_EQUALS = "\xEF\xBC\x9D";  // U+FF1D

// Decodes the code point at s[i]; `length` gets its byte count (1 for a byte that starts no
// well-formed sequence, read as U+FFFD).
char32_t CodePointAt(std::string_view s, size_t i, size_t& length) {
    const auto c = static_cast<unsigned char>(s[i]);
    length = 1;
    size_t follow = 0;
    char32_t cp = 0;
    if (c < 0x80) return c;
    // The high bits of the lead byte give the number of following bytes. E3 80 80 starts with 3,
    // takes two of them and yields 0x3000.
    if ((c & 0xE0) == 0xC0) {
        follow = 1, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        follow = 2, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        follow = 3, cp = c & 0x07;
    } else {
        return 0xFFFD;
    }
    if (i + follow >= s.size()) return 0xFFFD;
    for (size_t k = 1; k <= follow; ++k) {
        const auto d = static_cast<unsigned char>(s[i + k]);
        if ((d & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (d & 0x3F);
    }
    // Set only on success, so after a broken sequence the caller moves on by one byte and tries
    // again there.
    length = follow + 1;
    return cp;
}

// White space as splitting without separators understands it (the Unicode space separators,
// line and paragraph separators and the C0/C1 layout controls).
bool IsWhiteSpace(char32_t cp) {
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
           cp == 0x205F || cp == 0x3000;
}

// Returns one part more than there are separators, empty parts included, so parts[0] exists even
// for empty text. sep must not be empty: it would match at start without advancing.
std::vector<std::string> SplitAt(std::string_view s, std::string_view sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = s.find(sep, start)) != std::string_view::npos; start = at + sep.size())
        parts.emplace_back(s.substr(start, at - start));
    parts.emplace_back(s.substr(start));
    return parts;
}

}  // namespace

std::string HintTextDL::Key(const std::string& subkey, int subindex) {
    // At least two digits, the sign in front of them: -3 -> "-03".
    const long long n = subindex;
    std::string digits = std::to_string(n < 0 ? -n : n);
    if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
    return subkey + "_" + (n < 0 ? "-" : "") + digits;
}

// Cuts at the given tags, or at white space when the list holds no non-empty tag. With the tag
// "##", "##a##b" gives "", "a" and "b", so callers have to deal with empty pieces.
std::vector<std::string> HintTextDL::SplitPieces(const std::string& text,
                                                 const std::vector<std::string>& tags) {
    std::vector<std::string> pieces;
    bool any_tag = false;
    for (const auto& t : tags) any_tag = any_tag || !t.empty();
    size_t start = 0, i = 0;
    while (i < text.size()) {
        size_t cut = 0;
        if (any_tag) {
            // At one position the first tag in list order that matches wins.
            for (const auto& t : tags) {
                if (!t.empty() && text.compare(i, t.size(), t) == 0) {
                    cut = t.size();
                    break;
                }
            }
            if (cut == 0) {
                // Moving by single bytes is enough here: in UTF-8 a whole tag cannot match from
                // the middle of a character.
                ++i;
                continue;
            }
        } else {
            size_t length = 1;
            if (!IsWhiteSpace(CodePointAt(text, i, length))) {
                i += length;
                continue;
            }
            cut = length;
        }
        pieces.push_back(text.substr(start, i - start));
        i += cut;
        start = i;
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

// Not a coroutine itself: stageid changes at the call, while the loading belongs to the returned
// routine, which the caller must await before reading.
Routine HintTextDL::Init(int _stageid, std::vector<std::string> paths) {
    stageid = _stageid;
    return TextDL(std::move(paths));
}

Routine HintTextDL::TextDL(std::vector<std::string> paths) {
    // Files load one after another, so for a repeated key the later file wins.
    for (const auto& name : paths) co_await TextLoad(name);
}

Routine HintTextDL::TextLoad(std::string name) {
    platform::Log::Debug("ヒントDL === Android");
    auto request = platform::WebClient::App().ReadPacked("hint/" + name + ".txt");
    co_await platform::WebClient::Finished(request);
    // A missing or unreadable file leaves datas as it was: its lookups answer "None".
    if (!request->Succeeded()) co_return;
    try {
        DataDeserialize(std::string(request->Text()));
    } catch (const std::exception& e) {
        platform::Log::Debug(std::string("hint file ") + name + ": " + e.what());
    }
}

void HintTextDL::DataDeserialize(const std::string& dldata) {
    for (const std::string& piece : SplitPieces(dldata, splittags)) {
        if (platform::Utf8Length(piece) < 2) {
            // Two adjacent tags or a tag at either end: nothing to read, and no reason to give up
            // on the pieces after it.
            platform::Log::Debug("hint file: skipped a piece of fewer than two characters");
            continue;
        }
        // A comment piece runs to the next separator, not to the line end, and its slashes must be
        // the piece's first characters.
        if (piece.compare(0, 2, "//") == 0) continue;
        std::vector<std::string> parts = SplitAt(piece, FULLWIDTH_EQUALS);
        if (parts.size() < 2) {
            // Whatever the file, a piece without the sign replaces the current stage's hint.
            datas[Key("hint", stageid)] = NONE;
            continue;
        }
        // A line break between the separator and the key would otherwise become part of the key,
        // and GetData would not find the entry.
        std::string key = platform::ReplaceAll(platform::ReplaceAll(parts[0], "\r", ""), "\n", "");
        std::string value = parts[1];
        while (!value.empty() && value.back() == '\n') value.pop_back();
        // Done after the trimming above, so a line break written as 0x0A at the end of a value is
        // kept.
        datas[key] = platform::ReplaceAll(value, "0x0A", "\n");
    }
}

std::string HintTextDL::GetData(const std::string& subkey) const {
    return GetData(subkey, stageid);
}

std::string HintTextDL::GetData(const std::string& subkey, int subindex) const {
    auto it = datas.find(Key(subkey, subindex));
    return it == datas.end() ? NONE : it->second;
}

void HintTextDL::DataDebugLog() const {
    platform::Log::Debug("hint text load ok");
}

// out is written after waits, so it must outlive the routine.
Routine HintTextDL::LoadStage(int stage, StageTexts& out) {
    // Named lists: a braced list inside co_await trips GCC 12.
    std::vector<std::string> first{"hint01"}, answer{"answer"}, second{"hint02"};
    co_await Init(stage, std::move(first));
    // Has to be read before hint02 is loaded: both files are looked up under the same key, for
    // stage 3 "hint_03".
    out.hint = GetData("hint");
    co_await Init(stage, std::move(answer));
    out.answer = GetData("answer");
    co_await Init(stage, std::move(second));
    out.hint2 = GetData("hint");
}

namespace {

// The files the stage scenes load, read with the stage separator: a writer's slip that the
// loader would turn into "None" or silently skip is reported before it reaches a player.
const platform::AssetCheck HINT_FILES_CHECK("hint files", [](platform::Engine&,
                                                             std::vector<std::string>& problems) {
    // These are the names LoadStage uses; a file added there needs adding here too.
    for (const char* name : {"hint01", "answer", "hint02"}) {
        const std::string relative = std::string("hint/") + name + ".txt";
        const std::string shown = "packed/" + relative;
        auto path = platform::Paths::Confine(platform::Paths::PackedDir(), relative);
        std::ifstream in;
        if (path) in.open(*path, std::ios::binary);
        if (!in) {
            problems.push_back(shown + ": missing or unreadable");
            continue;
        }
        std::ostringstream text;
        text << in.rdbuf();
        std::string body = text.str();
        // A byte-order mark would make the first piece non-empty, and a file starting with the
        // separator would be reported for a stray one.
        if (platform::StartsWith(body, "\xEF\xBB\xBF")) body.erase(0, 3);
        const auto pieces = HintTextDL::SplitPieces(body, HintTextDL::STAGE_SPLITTAGS);
        int line = 1;
        for (size_t i = 0; i < pieces.size(); ++i) {
            const std::string& piece = pieces[i];
            const std::string at = shown + ":" + std::to_string(line) + ": ";
            for (char c : piece) line += c == '\n';
            if (platform::Utf8Length(piece) < 2) {
                // The file may start with the tag; anything else is a stray tag.
                if (i != 0 || !piece.empty())
                    problems.push_back(at + "empty entry (a separator too many)");
                continue;
            }
            if (piece.compare(0, 2, "//") == 0) continue;
            auto parts = SplitAt(piece, FULLWIDTH_EQUALS);
            if (parts.size() < 2) {
                problems.push_back(
                    at +
                    "entry without the full-width equals sign (it would blank the stage's hint)");
                continue;
            }
            if (parts.size() > 2)
                problems.push_back(at +
                                   "second full-width equals sign: the text after it is dropped");
            std::string key =
                platform::ReplaceAll(platform::ReplaceAll(parts[0], "\r", ""), "\n", "");
            const size_t underscore = key.rfind('_');
            // In "hint_03" the underscore is at 4 and the size is 7, so 7 - 4 - 1 = 2 digits pass;
            // "hint_3" has one and is reported.
            const bool numbered =
                underscore != std::string::npos && key.size() - underscore - 1 >= 2 &&
                key.find_first_not_of("0123456789", underscore + 1) == std::string::npos;
            if (!numbered)
                problems.push_back(at + "key '" + key +
                                   "' is not a word, '_' and a two-digit stage number");
        }
    }
});

}  // namespace

}  // namespace net
