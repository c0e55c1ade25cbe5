#include "game/framework/TextEventLoader.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "game/framework/UI_Text.h"
#include "platform/core/Paths.h"
#include "platform/core/StringUtil.h"
#include "platform/headless/AssetCheck.h"

namespace game {

namespace fs = std::filesystem;

std::string TextEventError::Format() const {
    std::string s = file;
    if (line > 0) s += ":" + std::to_string(line);
    s += ":";
    if (!event.empty()) s += " event '" + event + "':";
    return s + " " + message;
}

namespace {

template <class E>
std::string NameList() {
    std::string names;
    for (auto& [value, name] : EnumNames(E{}))
        if (std::string_view(name) != "End")
            names += (names.empty() ? "" : ", ") + std::string(name);
    return names;
}

template <class E>
bool LookUp(const std::string& word, E& out) {
    for (auto& [value, name] : EnumNames(E{}))
        if (word == name) {
            out = value;
            return true;
        }
    return false;
}

// The most text the tags of one line may add to it in the dialogue writer, and the most tags
// a line may have: the writer goes through the whole line once for each of its tags.
constexpr size_t MAX_TAGGED_BYTES = 64 * 1024;
constexpr size_t MAX_TAGS = 64;

size_t Occurrences(std::string_view text, std::string_view part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string_view::npos;
         at = text.find(part, at + part.size()))
        ++n;
    return n;
}

// Whether the writer's TextRebuild (UI_Text) adds at most MAX_TAGGED_BYTES to the line. Its
// tags are applied one after another to the text the earlier ones made, so a code that holds
// its own fragment ("a" -> [aaaaaa]) multiplies the text with every tag: the text is built here
// tag by tag only while it stays under the limit.
bool TagsWithinLimit(const TextParameter& p) {
    std::vector<std::pair<std::string, std::string>> pairs;  // as TextRebuild makes them
    for (const TextTag& tag : p.tags) {
        if (tag.tag_code.find('[') == std::string::npos) continue;
        const size_t slash = tag.target.find('/');
        const std::string fragment =
            slash == std::string::npos ? tag.target : tag.target.substr(0, slash);
        const std::string context =
            slash == std::string::npos ? tag.target : tag.target.substr(slash + 1);
        const std::string decorated = platform::Contains(tag.tag_code, "[w")
                                          ? tag.tag_code + fragment + "[/w]"
                                          : "[c]" + tag.tag_code + fragment + "[-][/c]";
        pairs.emplace_back(context, platform::ReplaceAll(context, fragment, decorated));
    }
    const size_t limit = p.text.size() + MAX_TAGGED_BYTES;
    std::string text = p.text;
    for (const auto& [from, to] : pairs) {
        if (from.empty() || to.size() <= from.size()) {
            text = platform::ReplaceAll(std::move(text), from, to);
            continue;
        }
        const size_t n = Occurrences(text, from);
        if (text.size() > limit || n > (limit - text.size()) / (to.size() - from.size()))
            return false;
        text = platform::ReplaceAll(std::move(text), from, to);
    }
    return true;
}

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool AllHex(std::string_view s) {
    return std::all_of(s.begin(), s.end(), IsHex);
}

// "#rrggbb" or "#rrggbbaa".
bool ParseColor(const std::string& s, platform::Color& out) {
    if (s.empty() || s[0] != '#' || (s.size() != 7 && s.size() != 9) ||
        !AllHex(std::string_view(s).substr(1)))
        return false;
    auto channel = [&](size_t at) {
        return static_cast<float>(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.f;
    };
    out = {channel(1), channel(3), channel(5), s.size() == 9 ? channel(7) : 1.f};
    return true;
}

// "\n" is a sub-line break and "\\" a backslash; any other backslash stands for itself.
std::string Unescape(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == 'n' || s[i + 1] == '\\')) {
            out += s[i + 1] == 'n' ? '\n' : '\\';
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

// A "quoted" value at the start of `s` (\" and \\ escapes); `rest` gets what follows it.
bool TakeQuoted(std::string_view s, std::string& value, std::string_view& rest) {
    value.clear();
    for (size_t i = 1; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == '"' || s[i + 1] == '\\')) {
            value += s[++i];
        } else if (s[i] == '"') {
            rest = s.substr(i + 1);
            return true;
        } else {
            value += s[i];
        }
    }
    return false;
}

std::vector<std::string> Words(std::string_view s) {
    std::vector<std::string> out;
    std::string word;
    for (char c : s) {
        if (c == ' ' || c == '\t') {
            if (!word.empty()) out.push_back(std::move(word)), word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) out.push_back(std::move(word));
    return out;
}

class Parser {
public:
    Parser(const std::string& file, const std::string& event, TextEvent& out,
           std::vector<TextEventError>& errors)
        : file_(file), event_(event), out_(out), errors_(errors) {}

    TextEventLoader::SourceLines lines;

    void Run(const std::string& text) {
        std::istringstream in(text);
        std::string raw;
        int number = 0;
        while (std::getline(in, raw)) {
            ++number;
            if (!raw.empty() && raw.back() == '\r') raw.pop_back();
            if (number == 1 && platform::StartsWith(raw, "\xEF\xBB\xBF")) raw.erase(0, 3);
            const std::string line = platform::Trim(raw);
            if (line.empty() || line[0] == '#') continue;
            line_ = number;
            if (raw[0] == ' ' || raw[0] == '\t')
                Indented(line);
            else if (line[0] == '@')
                IndexMark(line);
            else if (line == "End")
                Add(TextParameter{});
            else
                Record(line);
        }
    }

private:
    void Error(const std::string& message) { errors_.push_back({file_, event_, line_, message}); }

    void Add(TextParameter p) {
        out_.parameters.push_back(std::move(p));
        lines.records.push_back(line_);
        lines.tags.emplace_back();
        last_ok_ = true;
    }

    void IndexMark(const std::string& line) {
        std::vector<std::string> words = Words(std::string_view(line).substr(1));
        std::optional<int> index = words.empty() ? std::nullopt : platform::ParseInt(words[0]);
        if (!index) {
            Error("expected '@' and a line index, got '" + line + "'");
        } else if (!out_.parameters.empty() &&
                   out_.parameters.back().character != SelectCharacter::End) {
            // A mark opens a passage, so the one before it must be closed; saying so beats the
            // off-by-one count that follows from the missing line.
            Error("the passage before '@" + std::to_string(*index) + "' has no End line");
        } else if (static_cast<size_t>(*index) != out_.parameters.size()) {
            Error("'@" + std::to_string(*index) + "' stands before line " +
                  std::to_string(out_.parameters.size()) + " of the event");
        }
    }

    void Record(const std::string& line) {
        last_ok_ = false;
        const size_t colon = line.find(':');
        if (colon == std::string::npos) {
            Error(
                "expected 'Speaker [Situation] [face=...] [pos=...] [color=#...]: text' or End, "
                "got '" +
                line + "'");
            return;
        }
        std::vector<std::string> words = Words(std::string_view(line).substr(0, colon));
        TextParameter p;
        if (words.empty()) {
            Error("the line names no speaker before ':'");
            return;
        }
        if (words[0] == "End") {
            Error("an End line holds nothing else");
            return;
        }
        if (!LookUp(words[0], p.character)) {
            Error("unknown speaker '" + words[0] + "' (expected one of " +
                  NameList<SelectCharacter>() + ")");
            return;
        }
        bool ok = true, has_situation = false, has_face = false, has_pos = false, has_color = false;
        for (size_t i = 1; i < words.size(); ++i) {
            const std::string& w = words[i];
            const size_t eq = w.find('=');
            if (eq == std::string::npos) {
                if (has_situation) {
                    Error("a second situation '" + w + "'");
                    ok = false;
                } else if (!LookUp(w, p.situation)) {
                    Error("unknown situation '" + w + "' (expected one of " +
                          NameList<SelectSituation>() + ")");
                    ok = false;
                }
                has_situation = true;
                continue;
            }
            const std::string key = w.substr(0, eq), value = w.substr(eq + 1);
            bool* seen = key == "face"    ? &has_face
                         : key == "pos"   ? &has_pos
                         : key == "color" ? &has_color
                                          : nullptr;
            if (!seen) {
                Error("unknown option '" + key + "' (expected face, pos or color)");
                ok = false;
                continue;
            }
            if (*seen) {
                Error("option '" + key + "' given twice");
                ok = false;
                continue;
            }
            *seen = true;
            if (key == "face") {
                if (value.empty()) Error("face= needs a picture name"), ok = false;
                p.face = value;
            } else if (key == "pos") {
                if (value == "left")
                    p.text_position = 0;
                else if (value == "center")
                    p.text_position = 1;
                else if (value == "right")
                    p.text_position = 2;
                else if (value == "keep")
                    p.text_position = -1;
                else if (auto n = platform::ParseInt(value))
                    p.text_position = *n;
                else
                    Error("bad pos '" + value +
                          "' (expected left, center, right, keep or a number)"),
                        ok = false;
            } else if (!ParseColor(value, p.text_color)) {
                Error("bad colour '" + value + "' (expected #rrggbb or #rrggbbaa)");
                ok = false;
            }
        }
        p.text = Unescape(platform::Trim(std::string_view(line).substr(colon + 1)));
        if (!ok) return;
        Add(std::move(p));
    }

    void Indented(const std::string& line) {
        if (!last_ok_) return;  // after a broken record its own error says enough
        if (out_.parameters.empty() || out_.parameters.back().character == SelectCharacter::End) {
            Error(
                "an indented line must follow a speaker's line (it adds a sub-line or a tag to "
                "it)");
            return;
        }
        TextParameter& p = out_.parameters.back();
        if (line[0] == '|') {
            std::string more = Unescape(platform::Trim(std::string_view(line).substr(1)));
            p.text += (p.text.empty() ? "" : "\n") + more;
            return;
        }
        TextTag tag;
        std::string_view rest = line;
        if (line[0] == '"') {
            if (!TakeQuoted(line, tag.target, rest)) {
                Error("the quoted target has no closing '\"'");
                return;
            }
            const size_t arrow = rest.find("->");
            if (arrow == std::string_view::npos || !platform::Trim(rest.substr(0, arrow)).empty()) {
                Error("expected '->' and a code after the quoted target");
                return;
            }
            rest = rest.substr(arrow + 2);
        } else {
            const size_t arrow = line.find("->");
            if (arrow == std::string::npos) {
                // A bare word is a gimmick code: it decorates nothing, so it needs no target.
                if (line.find('[') != std::string::npos) {
                    Error("the code '" + line + "' decorates text and needs a target: 'target -> " +
                          line + "'");
                } else if (Words(line).size() != 1) {
                    Error("expected 'target -> code' or a gimmick code of one word, got '" + line +
                          "'");
                } else {
                    tag.tag_code = line;
                    AddTag(p, std::move(tag));
                }
                return;
            }
            tag.target = platform::Trim(std::string_view(line).substr(0, arrow));
            rest = std::string_view(line).substr(arrow + 2);
        }
        std::string code = platform::Trim(rest);
        if (!code.empty() && code[0] == '"') {
            std::string_view after;
            if (!TakeQuoted(code, tag.tag_code, after) || !platform::Trim(after).empty()) {
                Error("the quoted code is not closed by a final '\"'");
                return;
            }
        } else {
            tag.tag_code = code;
        }
        if (tag.tag_code.empty()) {
            Error("the tag has no code after '->'");
            return;
        }
        AddTag(p, std::move(tag));
    }

    void AddTag(TextParameter& p, TextTag tag) {
        p.tags.push_back(std::move(tag));
        lines.tags.back().push_back(line_);
    }

    const std::string& file_;
    const std::string& event_;
    TextEvent& out_;
    std::vector<TextEventError>& errors_;
    int line_ = 0;
    bool last_ok_ = true;
};

// Whether every "[" of `s` has a "]" somewhere after it.
bool MarkupClosed(const std::string& s) {
    const size_t open = s.rfind('[');
    return open == std::string::npos || s.find(']', open) != std::string::npos;
}

bool IsColorCode(const std::string& code) {
    return code.size() >= 2 && code.front() == '[' && code.back() == ']' &&
           (code.size() == 8 || code.size() == 10) &&
           AllHex(std::string_view(code).substr(1, code.size() - 2));
}

bool ReadFile(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return !in.bad();
}

struct CacheEntry {
    std::unique_ptr<TextEvent> event;
    std::string error;
};

std::map<std::string, CacheEntry>& Cache() {
    static std::map<std::string, CacheEntry> cache;
    return cache;
}

// Every text event file must parse and be safe for the runner.
const platform::AssetCheck TEXT_EVENT_CHECK("text events", [](platform::Engine&,
                                                              std::vector<std::string>& problems) {
    for (const TextEventError& e : TextEventLoader::CheckAll(platform::Paths::AssetsDir() / "text"))
        problems.push_back(e.Format());
});

}  // namespace

void TextEventLoader::Check(const TextEvent& event, const std::string& file,
                            const SourceLines& lines, std::vector<TextEventError>& errors) {
    auto error = [&](size_t i, const std::string& message) {
        errors.push_back(
            {file, event.event_name, i < lines.records.size() ? lines.records[i] : 0, message});
    };
    auto tag_error = [&](size_t i, size_t t, const std::string& message) {
        const bool known = i < lines.tags.size() && t < lines.tags[i].size();
        if (known)
            errors.push_back({file, event.event_name, lines.tags[i][t], message});
        else
            error(i, message);
    };
    if (event.parameters.empty()) {
        errors.push_back({file, event.event_name, 0, "the event holds no lines"});
        return;
    }
    if (event.parameters.back().character != SelectCharacter::End)
        error(event.parameters.size() - 1, "the last passage has no End line after it");
    for (size_t i = 0; i < event.parameters.size(); ++i) {
        const TextParameter& p = event.parameters[i];
        if (p.character == SelectCharacter::End) continue;
        if (!MarkupClosed(p.text)) error(i, "a '[' in the text has no ']' after it");
        if (p.tags.size() > MAX_TAGS) {
            error(i, "the line has " + std::to_string(p.tags.size()) + " tags; at most " +
                         std::to_string(MAX_TAGS) + " are allowed");
            continue;
        }
        for (size_t t = 0; t < p.tags.size(); ++t) {
            const TextTag& tag = p.tags[t];
            const std::string& code = tag.tag_code;
            if (code.find('[') == std::string::npos)
                continue;  // a gimmick code: its target is not used
            const std::string what = "tag '" + tag.target + " -> " + code + "': ";
            if (!MarkupClosed(code)) {
                tag_error(i, t, what + "a '[' in the code has no ']' after it");
                continue;
            }
            if (platform::Contains(code, "[w")) {
                std::string digits;
                for (char c : code)
                    if ((c >= '0' && c <= '9') || c == '.') digits += c;
                if (!platform::ParseDouble(digits))
                    tag_error(i, t, what + "the wait code gives no seconds");
            } else if (!IsColorCode(code)) {
                tag_error(
                    i, t,
                    what +
                        "the code is neither a colour [rrggbb], a wait [w0.2] nor a gimmick code");
            }
            const size_t slash = tag.target.find('/');
            const std::string fragment =
                slash == std::string::npos ? tag.target : tag.target.substr(0, slash);
            const std::string context =
                slash == std::string::npos ? tag.target : tag.target.substr(slash + 1);
            if (fragment.empty())
                tag_error(i, t, what + "the target is empty");
            else if (!platform::Contains(context, fragment))
                tag_error(
                    i, t,
                    what + "'" + fragment + "' does not occur in its context '" + context + "'");
            else if (!platform::Contains(p.text, context))
                tag_error(i, t, what + "'" + context + "' does not occur in the text");
        }
        if (!TagsWithinLimit(p))
            error(i, "its tags add more than " + std::to_string(MAX_TAGGED_BYTES) +
                         " bytes to the line (a tag's code holds the fragment it decorates, and "
                         "each tag decorates the text the others made)");
    }
}

bool TextEventLoader::Parse(const std::string& text, const std::string& file,
                            const std::string& event_name, TextEvent& out,
                            std::vector<TextEventError>& errors) {
    const size_t before = errors.size();
    out = TextEvent{};
    out.event_name = event_name;
    Parser parser(file, event_name, out, errors);
    parser.Run(text);
    // Structure checks only make sense on a file whose every line was read.
    if (errors.size() == before) Check(out, file, parser.lines, errors);
    return errors.size() == before;
}

const TextEvent* TextEventLoader::Find(const std::string& ref, std::string& error) {
    return Find(platform::Paths::AssetsDir() / "text", ref, error);
}

const TextEvent* TextEventLoader::Find(const fs::path& root, const std::string& ref,
                                       std::string& error) {
    std::vector<std::string> parts = platform::Split(ref, '/');
    if (parts.size() != 2 || parts[0].empty() || parts[1].empty()) {
        error = "text event '" + ref + "' is not named \"Group/Event\"";
        return nullptr;
    }
    std::optional<fs::path> path = platform::Paths::Confine(root, ref + ".txt");
    if (!path) {
        error = "text event '" + ref + "' names a file outside the text folder";
        return nullptr;
    }
    auto [it, fresh] = Cache().try_emplace(path->string());
    CacheEntry& entry = it->second;
    if (fresh) {
        std::string text;
        std::error_code ec;
        if (!fs::is_regular_file(*path, ec) || !ReadFile(*path, text)) {
            entry.error = "text event '" + ref + "': no file " + path->string();
        } else {
            auto event = std::make_unique<TextEvent>();
            std::vector<TextEventError> errors;
            if (Parse(text, path->string(), parts[1], *event, errors)) {
                entry.event = std::move(event);
            } else {
                entry.error = "text event '" + ref + "' is broken:";
                for (auto& e : errors) entry.error += "\n  " + e.Format();
            }
        }
    }
    if (!entry.event) error = entry.error;
    return entry.event.get();
}

std::vector<TextEventError> TextEventLoader::CheckAll(const fs::path& root) {
    std::vector<TextEventError> errors;
    std::error_code ec;
    if (!fs::is_directory(root, ec)) return errors;
    auto sorted = [&](const fs::path& dir) {
        std::vector<fs::path> entries;
        for (auto& e : fs::directory_iterator(dir, ec)) entries.push_back(e.path());
        std::sort(entries.begin(), entries.end());
        return entries;
    };
    const std::string shown_root = root.filename().string();
    for (const fs::path& group : sorted(root)) {
        if (!fs::is_directory(group, ec)) {
            if (group.extension() == ".txt")
                errors.push_back(
                    {shown_root + "/" + group.filename().string(), "", 0,
                     "a text event file must lie in a group folder (Common, Stage01, ...)"});
            continue;
        }
        for (const fs::path& file : sorted(group)) {
            if (file.extension() != ".txt" || !fs::is_regular_file(file, ec)) continue;
            const std::string shown =
                shown_root + "/" + group.filename().string() + "/" + file.filename().string();
            std::string text;
            if (!ReadFile(file, text)) {
                errors.push_back({shown, "", 0, "cannot be read"});
                continue;
            }
            TextEvent event;
            Parse(text, shown, file.stem().string(), event, errors);
        }
    }
    return errors;
}

}  // namespace game
