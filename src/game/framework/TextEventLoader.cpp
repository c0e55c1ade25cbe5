/*
 * Reads text event files into TextEvent objects and reports what is wrong with them by file and
 * line. Parse runs Parser over the text, which builds the records and notes in SourceLines where
 * they stood; if that finds no problem, Prepare makes the drawn runs and gimmick codes. Problems
 * collects the messages of both passes and ends the reading when there are too many. Find answers
 * a scene's reference from a cache that remembers failures as well, while CheckAll parses the
 * files of the group folders without that cache.
 */
#include "game/framework/TextEventLoader.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "game/framework/TextLine.h"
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

// The problems of one file, up to MAX_ERRORS: a file of garbage says what is wrong with it
// without a flood of messages.
class Problems {
public:
    // The list is the caller's and may already hold problems of other files, so the count is kept
    // here and not taken from its size.
    explicit Problems(std::vector<TextEventError>& errors) : errors_(errors) {}
    void Add(TextEventError e) {
        if (full_) return;
        // The first problem over the limit is replaced by the closing message, so one file adds at
        // most MAX_ERRORS + 1 entries.
        if (++count_ > TextEventLoader::MAX_ERRORS) {
            e.message = "too many problems; the rest of the file is not read";
            full_ = true;
        }
        errors_.push_back(std::move(e));
    }
    void Stop() { full_ = true; }
    bool Full() const { return full_; }
    size_t Count() const { return count_; }

private:
    std::vector<TextEventError>& errors_;
    size_t count_ = 0;
    bool full_ = false;
};

// Where the records and their tags stand in the file, for messages.
struct SourceLines {
    // Parser::Add pushes one entry here with each TextParameter, so the same index fits both.
    std::vector<int> records;
    std::vector<std::vector<int>> tags;  // per record
};

// E{} only picks the EnumNames overload. End is left out because a record may not name it as its
// speaker.
template <class E>
std::string NameList() {
    std::string names;
    for (auto& [value, name] : EnumNames(E{}))
        if (std::string_view(name) != "End")
            names += (names.empty() ? "" : ", ") + std::string(name);
    return names;
}

// The match is exact, case included, and out is untouched when the word is unknown. End matches as
// well, so Record refuses it before asking.
template <class E>
bool LookUp(const std::string& word, E& out) {
    for (auto& [value, name] : EnumNames(E{}))
        if (word == name) {
            out = value;
            return true;
        }
    return false;
}

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool AllHex(std::string_view s) {
    return std::all_of(s.begin(), s.end(), IsHex);
}

// "#rrggbb" or "#rrggbbaa".
bool ParseColor(const std::string& s, platform::Color& out) {
    // The digits are checked before stoi sees them, as it throws on text without a number and
    // stops quietly at a bad second digit.
    if (s.empty() || s[0] != '#' || (s.size() != 7 && s.size() != 9) ||
        !AllHex(std::string_view(s).substr(1)))
        return false;
    auto channel = [&](size_t at) {
        return static_cast<float>(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.f;
    };
    // The arguments are positions in the string, after the #. For #ff8000 the pairs are 255, 128
    // and 0, giving 1, about 0.502 and 0, and alpha is 1 because there is no fourth pair.
    out = {channel(1), channel(3), channel(5), s.size() == 9 ? channel(7) : 1.f};
    return true;
}

// "\n" is a sub-line break and "\\" a backslash; any other backslash stands for itself.
std::string Unescape(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Both characters of an escape are consumed together, so an escaped backslash before an n
        // gives a backslash and an n, not a line break.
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
    // Starts at 1 because the caller has already seen the opening quote. Without a closing quote
    // the result is false and rest is unchanged.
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
            // A moved-from string has unspecified content, so it is cleared before the next word
            // is built in it.
            if (!word.empty()) out.push_back(std::move(word)), word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) out.push_back(std::move(word));
    return out;
}

// Builds one event line by line. The names, the event and the problems are held by reference and
// must outlive the parser. An error does not end the run, so one pass can report several; last_ok_
// keeps a broken record from causing further messages for its indented lines.
class Parser {
public:
    Parser(const std::string& file, const std::string& event, TextEvent& out, Problems& problems)
        : file_(file), event_(event), out_(out), problems_(problems) {}

    SourceLines lines;

    // Blank and comment lines are numbered too, so the numbers in messages match the file. A last
    // line without a line break is read like the others.
    void Run(std::string_view text) {
        int number = 0;
        for (size_t start = 0; start < text.size() && !problems_.Full();) {
            size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            std::string_view raw = text.substr(start, end - start);
            start = end + 1;
            ++number;
            if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
            // A byte order mark left in place would become part of the first speaker's name, or
            // hide a leading # or @.
            if (number == 1 && raw.starts_with("\xEF\xBB\xBF")) raw.remove_prefix(3);
            line_ = number;
            if (!platform::IsValidUtf8(raw)) {
                Error("the line is not UTF-8 text");
                // Indented lines that follow may have belonged to this unreadable one, so they are
                // passed over in silence.
                last_ok_ = false;
                continue;
            }
            const std::string line = platform::Trim(raw);
            if (line.empty() || line[0] == '#') continue;
            // Asked of raw, as line has lost its indentation. The comment test came first, so an
            // indented line starting with # is a comment too, and a tag target that begins with #
            // has to be quoted.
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
    void Error(const std::string& message) { problems_.Add({file_, event_, line_, message}); }

    // Tests the total before anything is added, so an index mark with a huge number is refused at
    // once and not filled line by line. Over the limit the rest of the file is given up.
    bool Room(size_t more) {
        if (out_.parameters.size() + more <= TextEventLoader::MAX_LINES) return true;
        Error("the event would have more than " + std::to_string(TextEventLoader::MAX_LINES) +
              " lines");
        problems_.Stop();
        return false;
    }

    // Keeps the event and the source lines the same length and starts the state of a new record. A
    // default TextParameter is an End line, since its character starts as End.
    void Add(TextParameter p) {
        if (!Room(1)) return;
        out_.parameters.push_back(std::move(p));
        lines.records.push_back(line_);
        lines.tags.emplace_back();
        last_ok_ = true;
        too_many_tags_told_ = false;
    }

    // A mark such as @8 says which index the next record has. With 5 lines read, End lines fill 5,
    // 6 and 7; with 8 read nothing is added; with 9 it is an error. Only the first word after the
    // @ is looked at.
    void IndexMark(const std::string& line) {
        std::vector<std::string> words = Words(std::string_view(line).substr(1));
        std::optional<int> index = words.empty() ? std::nullopt : platform::ParseInt(words[0]);
        if (!index || *index < 0) {
            Error("expected '@' and a line index, got '" + Excerpt(line) + "'");
            return;
        }
        const std::string mark = "'@" + std::to_string(*index) + "'";
        const size_t at = static_cast<size_t>(*index);
        if (!out_.parameters.empty() && out_.parameters.back().character != SelectCharacter::End) {
            // A mark opens a passage, so the one before it must be closed; saying so beats the
            // off-by-one count that follows from the missing line.
            Error("the passage before " + mark + " has no End line");
        } else if (at < out_.parameters.size()) {
            Error("the passage before " + mark + " runs past it, to line " +
                  std::to_string(out_.parameters.size() - 1));
        } else if (Room(at - out_.parameters.size())) {
            // End lines fill the gap, so the next passage starts at the line stage code names.
            while (out_.parameters.size() < at) Add(TextParameter{});
        }
    }

    // For example, Girl Single_Left face=smile pos=center: Hi gives the speaker Girl, the
    // situation Single_Left, the face smile, text position 1 and the text Hi. Bad options are
    // gathered before the record is given up, so several can be reported at once.
    void Record(const std::string& line) {
        // Taken as broken until Add says otherwise, so the early returns below also silence the
        // record's indented lines.
        last_ok_ = false;
        // The first colon ends the speaker's part, so the text may hold further colons but an
        // option value may not.
        const size_t colon = line.find(':');
        if (colon == std::string::npos) {
            Error(
                "expected 'Speaker [Situation] [face=...] [pos=...] [color=#...]: text' or End, "
                "got '" +
                Excerpt(line) + "'");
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
            Error("unknown speaker '" + Excerpt(words[0]) + "' (expected one of " +
                  NameList<SelectCharacter>() + ")");
            return;
        }
        bool ok = true, has_situation = false, has_face = false, has_pos = false, has_color = false;
        for (size_t i = 1; i < words.size(); ++i) {
            const std::string& w = words[i];
            const size_t eq = w.find('=');
            if (eq == std::string::npos) {
                if (has_situation) {
                    Error("a second situation '" + Excerpt(w) + "'");
                    ok = false;
                } else if (!LookUp(w, p.situation)) {
                    Error("unknown situation '" + Excerpt(w) + "' (expected one of " +
                          NameList<SelectSituation>() + ")");
                    ok = false;
                }
                has_situation = true;
                continue;
            }
            const std::string key = w.substr(0, eq), value = w.substr(eq + 1);
            // Points to the flag of the named option, or is null for an unknown one, so one test
            // finds duplicates of all three.
            bool* seen = key == "face"    ? &has_face
                         : key == "pos"   ? &has_pos
                         : key == "color" ? &has_color
                                          : nullptr;
            if (!seen) {
                Error("unknown option '" + Excerpt(key) + "' (expected face, pos or color)");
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
                    Error("bad pos '" + Excerpt(value) +
                          "' (expected left, center, right, keep or a number)"),
                        ok = false;
            } else if (!ParseColor(value, p.text_color)) {
                Error("bad colour '" + Excerpt(value) + "' (expected #rrggbb or #rrggbbaa)");
                ok = false;
            }
        }
        // Trimmed before unescaping, so a line break written as an escape at either end of the
        // text survives.
        p.text = Unescape(platform::Trim(std::string_view(line).substr(colon + 1)));
        if (!ok || !TextFits(p.text)) return;
        Add(std::move(p));
    }

    // Handles three forms below a speaker's line: a leading | adds a sub-line, target -> code adds
    // a tag, and a single word is a gimmick code.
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
            // Hi followed by | there becomes Hi, a line break and there. If the text was still
            // empty, no break is put in front.
            p.text += (p.text.empty() ? "" : "\n") + more;
            // The limit is for the joined text, so it is tested after each sub-line. Once it is
            // exceeded, the record's remaining indented lines are skipped without more messages.
            if (!TextFits(p.text)) last_ok_ = false;
            return;
        }
        TextTag tag;
        std::string_view rest = line;
        // Quotes let a target contain an arrow or keep spaces at its ends, which the unquoted form
        // below would split or trim.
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
                    Error("the code '" + Excerpt(line) +
                          "' decorates text and needs a target: 'target -> " + Excerpt(line) + "'");
                } else if (Words(line).size() != 1) {
                    Error("expected 'target -> code' or a gimmick code of one word, got '" +
                          Excerpt(line) + "'");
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
        // A quoted code must be the last thing on the line, while an unquoted one takes all that
        // is left, inner spaces included.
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

    // The record must be the last one, because the tag's line number goes to the last entry of
    // lines.tags. The message about too many tags is given once a record.
    void AddTag(TextParameter& p, TextTag tag) {
        if (p.tags.size() >= TextEventLoader::MAX_TAGS) {
            if (!too_many_tags_told_)
                Error("the line has more than " + std::to_string(TextEventLoader::MAX_TAGS) +
                      " tags");
            too_many_tags_told_ = true;
            return;
        }
        p.tags.push_back(std::move(tag));
        lines.tags.back().push_back(line_);
    }

    // Counts bytes and not characters, so text outside ASCII reaches the limit sooner.
    bool TextFits(const std::string& text) {
        if (text.size() <= TextEventLoader::MAX_TEXT_BYTES) return true;
        Error("the line's text is longer than " + std::to_string(TextEventLoader::MAX_TEXT_BYTES) +
              " bytes");
        return false;
    }

    const std::string& file_;
    const std::string& event_;
    TextEvent& out_;
    Problems& problems_;
    int line_ = 0;
    bool last_ok_ = true;
    bool too_many_tags_told_ = false;
};

// The size is asked before the file is opened, so one that is too large is not read into memory.
// The error is only the reason; Find and CheckAll add which file it was.
bool ReadFile(const fs::path& path, std::string& out, std::string& error) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) {
        error = "cannot be read";
        return false;
    }
    if (size > TextEventLoader::MAX_FILE_BYTES) {
        error =
            "the file is larger than " + std::to_string(TextEventLoader::MAX_FILE_BYTES) + " bytes";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot be read";
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    // The input stream is tested, not s: copying an empty file sets the fail bit of s although the
    // file was read. Prepare then reports that the event holds no lines.
    if (in.bad()) error = "cannot be read";
    return !in.bad();
}

// Once Find has filled it, this holds either the event or the reason there is none.
struct CacheEntry {
    std::unique_ptr<TextEvent> event;
    std::string error;
};

// Entries are not removed, and each event has an allocation of its own, so the pointers Find hands
// out stay valid while the map grows.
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

// Makes every line's runs and reports what the runner cannot live with: a last passage
// without its End line, and the markup problems of each line (TextLine.h).
void Prepare(TextEvent& event, const std::string& file, const SourceLines& lines,
             Problems& problems) {
    auto error = [&](size_t i, const std::string& message) {
        problems.Add(
            {file, event.event_name, i < lines.records.size() ? lines.records[i] : 0, message});
    };
    if (event.parameters.empty()) {
        problems.Add({file, event.event_name, 0, "the event holds no lines"});
        return;
    }
    // IndexMark checks the passage before a mark; the last passage has no mark after it, so it is
    // checked here.
    if (event.parameters.back().character != SelectCharacter::End)
        error(event.parameters.size() - 1, "the last passage has no End line after it");
    for (size_t i = 0; i < event.parameters.size(); ++i) {
        TextParameter& p = event.parameters[i];
        BuiltLine built = BuildLine(p.text, p.tags);
        for (const LineProblem& problem : built.problems) {
            // A negative tag means the problem concerns the whole line. Otherwise it is an index
            // into p.tags, and the message points to the line where that tag was written.
            if (problem.tag < 0) {
                error(i, problem.message);
                continue;
            }
            const size_t t = static_cast<size_t>(problem.tag);
            const TextTag& tag = p.tags[t];
            const std::string message = "tag '" + Excerpt(tag.target) + " -> " +
                                        Excerpt(tag.tag_code) + "': " + problem.message;
            if (i < lines.tags.size() && t < lines.tags[i].size())
                problems.Add({file, event.event_name, lines.tags[i][t], message});
            else
                error(i, message);
        }
        p.runs = std::move(built.runs);
        p.gimmic = std::move(built.gimmic);
    }
}

}  // namespace

bool TextEventLoader::Parse(std::string_view text, const std::string& file,
                            const std::string& event_name, TextEvent& out,
                            std::vector<TextEventError>& errors) {
    // Starts from an empty event but does not clear errors, so a caller can gather several files
    // in one list. On false the event may be partly filled, and Find discards it.
    out = TextEvent{};
    out.event_name = event_name;
    Problems problems(errors);
    if (text.size() > MAX_FILE_BYTES) {
        problems.Add({file, event_name, 0,
                      "the file is larger than " + std::to_string(MAX_FILE_BYTES) + " bytes"});
        return false;
    }
    Parser parser(file, event_name, out, problems);
    parser.Run(text);
    // Structure checks only make sense on a file whose every line was read.
    if (problems.Count() == 0) Prepare(out, file, parser.lines, problems);
    return problems.Count() == 0;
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
    // A group named .. would pass the test above, so the path is confined to the root before the
    // file is looked for.
    std::optional<fs::path> path = platform::Paths::Confine(root, ref + ".txt");
    if (!path) {
        error = "text event '" + ref + "' names a file outside the text folder";
        return nullptr;
    }
    // The result of the first call, good or bad, answers the later ones, so a file changed during
    // the run is not read again. The path is the key, so the same reference under two roots has
    // two entries.
    auto [it, fresh] = Cache().try_emplace(path->string());
    CacheEntry& entry = it->second;
    if (fresh) {
        std::string text, read_error;
        std::error_code ec;
        if (!fs::is_regular_file(*path, ec)) {
            entry.error = "text event '" + ref + "': no file " + path->string();
        } else if (!ReadFile(*path, text, read_error)) {
            entry.error = "text event '" + ref + "': " + path->string() + " " + read_error;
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
    // The order of a directory listing is unspecified; sorting makes the messages come in the same
    // order on each run.
    auto sorted = [&](const fs::path& dir) {
        std::vector<fs::path> entries;
        for (auto& e : fs::directory_iterator(dir, ec)) entries.push_back(e.path());
        std::sort(entries.begin(), entries.end());
        return entries;
    };
    // Messages begin at the root's own name, as in text/Common/Common_01.txt, and not with the
    // full path of the machine they were made on.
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
            // Other file types and folders inside a group are passed over. A reference has just
            // two parts, so Find does not reach deeper files either.
            if (file.extension() != ".txt" || !fs::is_regular_file(file, ec)) continue;
            const std::string shown =
                shown_root + "/" + group.filename().string() + "/" + file.filename().string();
            std::string text, read_error;
            if (!ReadFile(file, text, read_error)) {
                errors.push_back({shown, "", 0, read_error});
                continue;
            }
            TextEvent event;
            // The result is not needed, as Parse has already added what it found to errors, and
            // the event itself is thrown away.
            Parse(text, shown, file.stem().string(), event, errors);
        }
    }
    return errors;
}

}  // namespace game
