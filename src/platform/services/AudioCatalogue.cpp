/*
 * Turns the catalogue's text into items and clips, and answers lookups over the result. LoadFile
 * reads the whole file and hands it to Parse, which goes through it line by line: it strips
 * line-end leftovers, splits the rest into tokens, and lets the latest section header decide how
 * the tokens are read. The first bad line ends the parse, and the partly filled catalogue is
 * dropped with it. The lookups are linear scans over the two vectors and keep no index, so they
 * need no step after parsing.
 */
#include "platform/services/AudioCatalogue.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

namespace platform {

namespace {

// Runs of spaces and tabs count as one separator and there is no quoting, so no name or file in
// the catalogue can contain a blank. A blank line gives an empty list.
std::vector<std::string> Tokens(std::string_view line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        // Trailing blanks leave an empty run here; adding it would upset the callers' token counts
        // and make a blank line look filled.
        if (i > start) out.emplace_back(line.substr(start, i - start));
    }
    return out;
}

std::optional<double> Number(std::string_view text) {
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up, so "0.5s" is refused, as is empty text. from_chars accepts
    // "inf" and "nan", hence the finite check.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// A sound file is a plain name in the sound folder: no folders, no "..", ending in ".wav".
bool PlainWavName(std::string_view name) {
    // The length test comes first because size() - 4 would wrap round on a shorter name and make
    // substr throw. It also refuses a bare ".wav". The ending is case-sensitive.
    if (name.size() <= 4 || name.substr(name.size() - 4) != ".wav") return false;
    if (name.front() == '.') return false;
    for (char c : name) {
        // Where char is signed, UTF-8 bytes above 0x7F are negative and would pass for control
        // characters without the cast.
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
    }
    return true;
}

}  // namespace

// The match is exact, so "Music" or "bgs" is refused.
std::optional<AudioCategory> ParseAudioCategory(std::string_view text) {
    if (text == "music") return AudioCategory::Music;
    if (text == "BGS") return AudioCategory::BGS;
    if (text == "SE") return AudioCategory::SE;
    return std::nullopt;
}

const char* AudioCategoryName(AudioCategory category) {
    switch (category) {
        case AudioCategory::Music:
            return "music";
        case AudioCategory::BGS:
            return "BGS";
        case AudioCategory::SE:
            return "SE";
    }
    return "?";
}

std::optional<AudioCatalogue> AudioCatalogue::Parse(std::string_view text,
                                                    const std::string& file_name,
                                                    std::string* error) {
    AudioCatalogue catalogue;
    enum class Section { None, Items, Clips } section = Section::None;
    std::set<std::string, std::less<>> item_names;
    // Separate from item_names, so an item and a clip may share a name. Both sets outlive a
    // section, so duplicates are found even when a section is opened twice.
    std::set<std::string, std::less<>> clip_names;
    int line_no = 0;
    size_t pos = 0;
    // Captures line_no by reference, so the message carries the line being read at the time of the
    // call. The caller may pass a null error.
    auto fail = [&](const std::string& message) -> std::optional<AudioCatalogue> {
        if (error) *error = file_name + ":" + std::to_string(line_no) + ": " + message;
        return std::nullopt;
    };
    // With <= the text after the last newline is read too, even if empty: for "a\n" (size 2) pos
    // goes 0, 2, 3 and the loop ends. Empty text makes one pass and gives an empty catalogue.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++line_no;
        // Tokens does not split on '\r', so with Windows line ends it would stick to the last
        // token and ".wav\r" would be refused.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // A UTF-8 byte order mark would otherwise hide a '#' or '[' that opens the file.
        if (line_no == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
        std::vector<std::string> tok = Tokens(line);
        // Only a '#' that starts the first token makes a comment; later in a line it is ordinary
        // text.
        if (tok.empty() || tok[0][0] == '#') continue;

        if (tok[0][0] == '[') {
            if (tok.size() != 1) return fail("unexpected text after the section header");
            if (tok[0] == "[items]") {
                section = Section::Items;
            } else if (tok[0] == "[clips]") {
                section = Section::Clips;
            } else {
                return fail("unknown section " + tok[0] + " (expected [items] or [clips])");
            }
            continue;
        }

        if (section == Section::None) return fail("line outside a section ([items] or [clips])");

        if (section == Section::Items) {
            // name category loop|once volume sub-item...
            if (tok.size() < 5) {
                // Four fixed fields plus at least one sub-item make five, which is what keeps
                // sub_items from being empty.
                return fail("an item needs: name category loop|once volume sub-item...");
            }
            AudioItem item;
            item.name = tok[0];
            item.line = line_no;
            if (item_names.count(item.name)) return fail("duplicate item \"" + item.name + "\"");
            auto category = ParseAudioCategory(tok[1]);
            if (!category) return fail("unknown category \"" + tok[1] + "\" (music, BGS or SE)");
            item.category = *category;
            if (tok[2] == "loop") {
                item.loop = true;
            } else if (tok[2] == "once") {
                item.loop = false;
            } else {
                return fail("loop flag \"" + tok[2] + "\" must be loop or once");
            }
            auto volume = Number(tok[3]);
            if (!volume || *volume < 0 || *volume > 1) {
                return fail("volume \"" + tok[3] + "\" must be a number from 0 to 1");
            }
            item.volume = static_cast<float>(*volume);
            for (size_t i = 4; i < tok.size(); ++i) {
                AudioSubItem sub;
                std::string_view part = tok[i];
                // "a.wav:0.5" gives the file "a.wav" and a fade of 0.5. Whatever follows the last
                // colon must be a number, so "a:b.wav" is reported as a bad fade-in.
                size_t colon = part.rfind(':');
                if (colon != std::string_view::npos) {
                    auto fade = Number(part.substr(colon + 1));
                    if (!fade || *fade < 0) {
                        return fail("fade-in of sub-item \"" + tok[i] +
                                    "\" must be a number of seconds, 0 or more");
                    }
                    sub.fade_in = *fade;
                    part = part.substr(0, colon);
                }
                // Checked after the fade is cut off, since the name must end in ".wav" and may not
                // hold a colon.
                if (!PlainWavName(part)) {
                    return fail("sub-item \"" + tok[i] +
                                "\" must be a plain .wav file name (no folders)");
                }
                sub.file = std::string(part);
                item.sub_items.push_back(std::move(sub));
            }
            item_names.insert(item.name);
            catalogue.items.push_back(std::move(item));
        } else {
            // bundle name file
            if (tok.size() != 3) return fail("a clip needs: bundle name file");
            if (tok[0] != "bgm" && tok[0] != "se") {
                return fail("unknown bundle \"" + tok[0] + "\" (bgm or se)");
            }
            if (clip_names.count(tok[1])) return fail("duplicate clip \"" + tok[1] + "\"");
            if (!PlainWavName(tok[2])) {
                return fail("clip file \"" + tok[2] + "\" must be a plain .wav file name");
            }
            clip_names.insert(tok[1]);
            catalogue.clips.push_back(AudioClip{tok[0], tok[1], tok[2], line_no});
        }
    }
    return catalogue;
}

std::optional<AudioCatalogue> AudioCatalogue::LoadFile(const std::filesystem::path& path,
                                                       std::string* error) {
    // Binary mode passes the bytes on unchanged; Parse deals with '\r' itself.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = path.string() + ": cannot be read";
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), path.string(), error);
}

// The pointer leads into items, so it lasts only as long as the catalogue and until that vector is
// changed.
const AudioItem* AudioCatalogue::FindItem(std::string_view name) const {
    for (const auto& item : items) {
        if (item.name == name) return &item;
    }
    return nullptr;
}

const AudioClip* AudioCatalogue::FindClip(std::string_view name) const {
    for (const auto& clip : clips) {
        if (clip.name == name) return &clip;
    }
    return nullptr;
}

std::vector<std::string> AudioCatalogue::BundleClips(std::string_view bundle) const {
    std::vector<std::string> out;
    for (const auto& clip : clips) {
        if (clip.bundle == bundle) out.push_back(clip.name);
    }
    return out;
}

std::vector<std::string> AudioCatalogue::Files() const {
    std::vector<std::string> out;
    std::set<std::string> seen;
    auto add = [&](const std::string& file) {
        // The set only tells whether a file is new; the vector keeps the order. Items using a.wav
        // and b.wav, then a clip using a.wav, give a.wav, b.wav.
        if (seen.insert(file).second) out.push_back(file);
    };
    for (const auto& item : items) {
        for (const auto& sub : item.sub_items) add(sub.file);
    }
    for (const auto& clip : clips) add(clip.file);
    return out;
}

}  // namespace platform
