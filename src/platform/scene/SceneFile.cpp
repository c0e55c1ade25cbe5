/*
 * Turns the text of a scene file into a tree of SceneNodeDecl and collects errors with file and
 * line instead of giving up at the first. ParseFile loads the text and Parse runs it: a Lexer
 * hands tokens to a Parser, which descends by recursion through nodes, components and values. An
 * included file or a prefab gets a Parser of its own, while one Session holds the error list, the
 * limits and the open files for them all. Extends are collected while reading and applied once the
 * tree they address is complete.
 */
#include "platform/scene/SceneFile.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <unordered_set>

#include "platform/core/Paths.h"

namespace platform {

// The names are worded for messages. The switch has no default, so a compiler that checks enum
// switches can point at a kind added later; the return after it serves values outside the enum.
const char* SceneValue::KindName() const {
    switch (kind) {
        case Kind::None:
            return "none";
        case Kind::Number:
            return "number";
        case Kind::Text:
            return "text";
        case Kind::Bool:
            return "boolean";
        case Kind::Vector:
            return "vector";
        case Kind::Color:
            return "colour";
        case Kind::List:
            return "list";
        case Kind::Record:
            return "record";
        case Kind::Ref:
            return "node reference";
        case Kind::Word:
            return "word";
    }
    return "value";
}

// Shows the value itself where it is short to write and the name of its kind otherwise: a
// reference to UI/Panel gives @UI/Panel, a list just "list". A number is shown by the text
// ParseValue kept, as it was written, and not formatted again from the double.
std::string SceneValue::Describe() const {
    switch (kind) {
        case Kind::Number:
            return text;
        case Kind::Text:
            return "\"" + text + "\"";
        case Kind::Ref:
            return "@" + text;
        case Kind::Word:
            return text;
        case Kind::Bool:
            return boolean ? "true" : "false";
        default:
            return KindName();
    }
}

std::string SceneError::Format() const {
    std::string s = file;
    if (line > 0) s += ":" + std::to_string(line);
    s += ":";
    if (!node_path.empty()) s += " node '" + node_path + "'";
    if (!field.empty()) s += " field '" + field + "'";
    if (!node_path.empty() || !field.empty()) s += ":";
    return s + " " + message;
}

// Names and messages can quote text from the file, which may be very long. Each part is cut at its
// limit in bytes and then gets "...", so a clipped path is at most 203 bytes.
SceneError SceneError::Clipped() const {
    auto clip = [](const std::string& s, size_t max) {
        return s.size() <= max ? s : s.substr(0, max) + "...";
    };
    return {clip(file, 200), line, clip(node_path, 200), clip(field, 200), clip(message, 400)};
}

namespace {

namespace fs = std::filesystem;

// Which members count depends on kind: text for words, texts, numbers, references and colours (the
// digits without '#'), number for numbers, punct for punctuation. A token made without more is
// End, which the lexer relies on when it has to stop.
struct Token {
    enum class Kind { End, Newline, Word, Text, Number, Ref, Color, Punct };
    Kind kind = Kind::End;
    std::string text;
    double number = 0;
    char punct = 0;
    int line = 1;
};

// An extend as written, applied once its file's tree is complete.
struct ExtendDecl {
    std::string path;
    SceneNodeDecl body;  // props, components (changes or `add`), children to add
    std::string file;
    int line = 0;
};

// Siblings may share a name, as a plain node body does not refuse it; the first one is then the
// one a path reaches.
const SceneNodeDecl* FindChildDecl(const SceneNodeDecl& node, std::string_view name) {
    for (auto& c : node.children)
        if (c.name == name) return &c;
    return nullptr;
}

// As Scene::Find: the first root of the name through which the rest of the path leads, each
// step below it the first child of that name.
SceneNodeDecl* FindDecl(std::vector<SceneNodeDecl>& roots, std::string_view path) {
    auto slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (auto& root : roots) {
        if (root.name != first) continue;
        // The walk starts afresh at each root of that name. With two roots UI of which only the
        // second has a child Panel, "UI/Panel" fails in the first and is found in the second.
        const SceneNodeDecl* cur = &root;
        std::string_view rest = slash == std::string_view::npos ? "" : path.substr(slash + 1);
        while (cur && !rest.empty()) {
            auto s = rest.find('/');
            cur = FindChildDecl(*cur, rest.substr(0, s));
            rest = s == std::string_view::npos ? "" : rest.substr(s + 1);
        }
        // The cast is sound because the roots came in as non-const; only the walk goes through
        // const pointers. The pointer lasts until a vector on the way to the node grows, so
        // ApplyExtends looks each path up anew.
        if (cur) return const_cast<SceneNodeDecl*>(cur);
    }
    return nullptr;
}

// Counts the levels a path names: "UI/Panel/Ok" has two slashes and gives 3.
size_t PathDepth(std::string_view path) {
    size_t n = 1;
    for (char c : path) n += c == '/';
    return n;
}

// Levels of nodes below and including these (stops counting past `limit`).
size_t TreeDepth(const std::vector<SceneNodeDecl>& nodes, size_t limit) {
    size_t deepest = 0;
    for (auto& n : nodes) {
        if (deepest > limit) break;
        // The result is exact up to the limit and larger than it beyond, without going deeper.
        // With a limit of 1, a single node gives 1; a chain of two gives 1 + (1 + 1) = 3, which
        // the caller sees as too deep.
        deepest = std::max(deepest, 1 + (limit ? TreeDepth(n.children, limit - 1) : 1));
    }
    return deepest;
}

// Adds to the two counters instead of setting them, so the caller must start them at 0.
void CountTree(const SceneNodeDecl& node, size_t& nodes, size_t& components) {
    ++nodes;
    components += node.components.size();
    for (auto& c : node.children) CountTree(c, nodes, components);
}

// Everything one scene's parse shares: the error list and its cap, the limits, the files being
// read (for the cycle check) and the prefabs read so far.
class Session {
public:
    Session(std::string include_root, std::vector<SceneError>& errors)
        : include_root_(std::move(include_root)), errors_(errors), error_base_(errors.size()) {}

    bool Stopped() const { return stopped_; }

    void Error(const std::string& file, int line, const std::string& message,
               const std::string& node_path = "") {
        if (stopped_) return;
        // The cap counts this parse's own errors. The one that would pass it is replaced by the
        // closing message, so the list grows by at most MAX_ERRORS + 1.
        if (errors_.size() - error_base_ >= SceneFile::MAX_ERRORS) {
            Stop(file, line, "too many errors; reading stopped");
            return;
        }
        errors_.push_back(SceneError{file, line, node_path, "", message}.Clipped());
    }
    // A limit was passed: one last error, and nothing more is read.
    void Stop(const std::string& file, int line, const std::string& message) {
        if (stopped_) return;
        errors_.push_back(SceneError{file, line, "", "", message}.Clipped());
        // Set after the last error is stored and never cleared. From then on Error and Stop do
        // nothing and the lexer answers End, so the parser's loops run out without an abort in
        // each of them.
        stopped_ = true;
    }

    // Totals run over the whole scene, with included files and each copy of a prefab. Exactly the
    // maximum is still allowed. The result is false after any earlier stop too, so callers can use
    // it as their sign to return.
    bool CountNodes(size_t nodes, size_t components, const std::string& file, int line) {
        nodes_ += nodes;
        components_ += components;
        if (nodes_ > SceneFile::MAX_NODES)
            Stop(file, line,
                 "more than " + std::to_string(SceneFile::MAX_NODES) + " nodes in one scene");
        else if (components_ > SceneFile::MAX_COMPONENTS)
            Stop(file, line,
                 "more than " + std::to_string(SceneFile::MAX_COMPONENTS) +
                     " components in one scene");
        return !stopped_;
    }

    // The file a scene names (an include or a prefab), confined to the scenes folder; nullopt
    // (reported) when it is outside it or missing.
    std::optional<fs::path> Resolve(const std::string& name, const char* what, const char* missing,
                                    const std::string& from, int line) {
        // Any ".." in the name is refused before the path is looked at, even inside a file name
        // such as "a..b".
        auto confined = name.find("..") == std::string::npos ? Paths::Confine(include_root_, name)
                                                             : std::nullopt;
        if (!confined) {
            Error(from, line,
                  std::string(what) + " '" + name + "' must be a path inside the scenes folder");
            return std::nullopt;
        }
        std::error_code ec;
        // A folder or another thing that is not a regular file is reported as missing as well.
        if (!fs::is_regular_file(*confined, ec)) {
            Error(from, line, std::string(missing) + " '" + name + "' does not exist");
            return std::nullopt;
        }
        return confined;
    }

    // One spelling per file ("a//b", "a/./b" and a link to it are the same file).
    static std::string Key(const fs::path& path) {
        std::error_code ec;
        fs::path canonical = fs::weakly_canonical(path, ec);
        // When the file system cannot resolve the path, the spelling is at least normalised as
        // text, so "a/./b" and "a/b" still give one key.
        return (ec ? path.lexically_normal() : canonical).string();
    }

    std::optional<std::string> Read(const fs::path& path, const std::string& name,
                                    const std::string& from, int line) {
        // Counted before anything is opened, so a file that then fails to be read uses up a place
        // too. An include read twice counts twice; a prefab is read once and afterwards comes from
        // the cache.
        if (++files_ > SceneFile::MAX_FILES) {
            Stop(from, line,
                 "more than " + std::to_string(SceneFile::MAX_FILES) + " files read for one scene");
            return std::nullopt;
        }
        std::error_code ec;
        uintmax_t size = fs::file_size(path, ec);
        if (ec) {
            Error(from, line, "cannot read '" + name + "'");
            return std::nullopt;
        }
        // The size is checked before the contents are loaded. One file that is too large is an
        // ordinary error and the rest of the scene is still read, while passing the sum of all
        // files below stops the parse.
        if (size > SceneFile::MAX_FILE_BYTES) {
            Error(from, line, "'" + name + "' is larger than 4 MiB");
            return std::nullopt;
        }
        // Only included files and prefabs pass through here; the scene's own text is checked by
        // Parse and is not part of this sum.
        bytes_ += size;
        if (bytes_ > SceneFile::MAX_TOTAL_BYTES) {
            Stop(from, line, "the files of one scene are larger than 16 MiB together");
            return std::nullopt;
        }
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        // An empty file sets the fail bit on ss and not on in, so it comes back as an empty text
        // and not as an error.
        if (!in && !in.eof()) {
            Error(from, line, "cannot read '" + name + "'");
            return std::nullopt;
        }
        return ss.str();
    }

    // Enters a file that is being included or instanced; false (reported) on a cycle or when
    // files nest too deep. Leave() when done.
    bool Enter(const std::string& key, const std::string& name, const char* cycle,
               const std::string& from, int line) {
        // The stack holds only files open at this moment, so including a file twice side by side
        // is fine and only a file inside itself is refused.
        if (stack_.count(key)) {
            Error(from, line, std::string(cycle) + " '" + name + "' includes itself");
            return false;
        }
        if (stack_.size() >= SceneFile::MAX_INCLUDE_DEPTH) {
            Stop(from, line, "includes and instances nested deeper than 16 files");
            return false;
        }
        stack_.insert(key);
        return true;
    }
    // Call it only after an Enter that returned true. After a refused cycle it would remove the
    // entry of the outer use of the same file, which is still being read.
    void Leave(const std::string& key) { stack_.erase(key); }

    // The parsed prefab of that file, or nullptr once it failed (the failure is reported once).
    std::map<std::string, std::optional<SceneNodeDecl>> prefabs;

    // Extends accepted so far, over all files of the scene; Parser::ParseItems compares it with
    // MAX_EXTENDS.
    size_t extends = 0;

private:
    std::string include_root_;
    std::vector<SceneError>& errors_;
    // Length of the caller's error list at the start, so that errors already in it do not use up
    // this parse's allowance.
    size_t error_base_;
    bool stopped_ = false;
    std::set<std::string> stack_;
    size_t files_ = 0;
    uintmax_t bytes_ = 0;
    size_t nodes_ = 0;
    size_t components_ = 0;
};

// Cuts the source into tokens on demand. Newlines are tokens because they end component lines,
// while spaces and comments are dropped. It keeps a reference to the source text, so the text must
// outlive the lexer.
class Lexer {
public:
    Lexer(const std::string& src, const std::string& file, Session& session)
        : src_(src), file_(file), session_(session) {}

    Token Next() {
        while (true) {
            Token t;
            // Checked on every turn, so a stop raised anywhere, even by an error of this loop,
            // makes the next token End.
            if (session_.Stopped()) return t;
            SkipSpaceAndComments();
            // The line is taken after the skipping and before the token is read, so a token
            // carries the line it starts on.
            t.line = line_;
            if (pos_ >= src_.size()) return t;
            char c = src_[pos_];
            if (c == '\n') {
                ++pos_;
                ++line_;
                t.kind = Token::Kind::Newline;
                return t;
            }
            if (c == '"') {
                t.kind = Token::Kind::Text;
                t.text = ReadQuoted();
                return t;
            }
            if (c == '@') {
                ++pos_;
                t.kind = Token::Kind::Ref;
                // The quoted form is for paths with spaces or other characters that PathChar does
                // not take: @"Main Menu/Play" against @Menu/Play.
                if (pos_ < src_.size() && src_[pos_] == '"') {
                    t.text = ReadQuoted();
                } else {
                    size_t start = pos_;
                    while (pos_ < src_.size() && PathChar(src_[pos_])) ++pos_;
                    t.text = src_.substr(start, pos_ - start);
                }
                if (t.text.empty()) Error("'@' must be followed by a node path");
                return t;
            }
            if (c == '#') {
                size_t start = ++pos_;
                while (pos_ < src_.size() && IsHex(src_[pos_])) ++pos_;
                t.kind = Token::Kind::Color;
                t.text = src_.substr(start, pos_ - start);
                // Digits are taken greedily and counted afterwards, so #12345 is one wrong colour
                // and not a colour followed by leftovers. The token is still handed on as a
                // colour, which lets the parser go on after one message.
                if (t.text.size() != 6 && t.text.size() != 8)
                    Error("a colour is #rrggbb or #rrggbbaa");
                return t;
            }
            // A sign or dot starts a number only when a digit or dot follows. "-5" and ".5" are
            // numbers, while "-a" falls through to a word.
            if (IsDigit(c) || ((c == '-' || c == '+' || c == '.') && pos_ + 1 < src_.size() &&
                               (IsDigit(src_[pos_ + 1]) || src_[pos_ + 1] == '.'))) {
                size_t start = pos_;
                ++pos_;
                // Letters are taken along on purpose: "12px" becomes one token that fails as a
                // number, instead of 12 and a word px. A sign inside is taken only after e or E,
                // so "1e-3" stays whole and "1-3" splits into 1 and -3.
                while (pos_ < src_.size() &&
                       (std::isalnum(static_cast<unsigned char>(src_[pos_])) || src_[pos_] == '.' ||
                        ((src_[pos_] == '-' || src_[pos_] == '+') &&
                         (src_[pos_ - 1] == 'e' || src_[pos_ - 1] == 'E'))))
                    ++pos_;
                t.kind = Token::Kind::Number;
                t.text = src_.substr(start, pos_ - start);
                if (!ParseNumber(t.text, t.number)) {
                    Error("'" + Shorten(t.text) + "' is not a number");
                    t.number = 0;
                }
                return t;
            }
            // Words may contain dots and dashes, so "Text.size" arrives as a single word that
            // ParseHead splits. Bytes from 0x80 up count as word characters, which lets names be
            // written in UTF-8.
            if (WordChar(c)) {
                size_t start = pos_;
                while (pos_ < src_.size() && WordChar(src_[pos_])) ++pos_;
                t.kind = Token::Kind::Word;
                t.text = src_.substr(start, pos_ - start);
                return t;
            }
            ++pos_;
            if (std::string_view("{}()[]=,").find(c) != std::string_view::npos) {
                t.kind = Token::Kind::Punct;
                t.punct = c;
                return t;
            }
            // Anything else is reported and passed over; the error cap ends a long run of it.
            Error("unexpected character " + Quoted(c));
        }
    }

    // Texts in messages are cut short: a literal may be as long as the file.
    static std::string Shorten(const std::string& s) {
        return s.size() <= 40 ? s : s.substr(0, 40) + "...";
    }

private:
    void Error(const std::string& msg) { session_.Error(file_, line_, msg); }
    // A character for a message: control bytes and bytes of broken UTF-8 by their code.
    static std::string Quoted(char c) {
        // The conversion to unsigned comes first because char may be signed; a byte such as 0xc3
        // would otherwise compare as negative and print wrongly.
        auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7f) return std::string("'") + c + "'";
        char code[8];
        std::snprintf(code, sizeof code, "0x%02x", b);
        return std::string("byte ") + code;
    }
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    static bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
    static bool WordChar(char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' ||
               static_cast<unsigned char>(c) >= 0x80;
    }
    static bool PathChar(char c) { return WordChar(c) || c == '/'; }

    // Finite numbers of any length of digits; a value past the range of a double is refused.
    static bool ParseNumber(const std::string& text, double& out) {
        const char* b = text.data();
        const char* e = b + text.size();
        // std::from_chars takes a leading '-' but no '+', so the plus is stepped over.
        if (b != e && *b == '+') ++b;
        auto [ptr, ec] = std::from_chars(b, e, out);
        // The whole token must have been used up: for "1.2.3" the conversion stops after 1.2, ptr
        // is not at the end and the number is refused.
        return ec == std::errc() && ptr == e && std::isfinite(out);
    }

    // '#' begins both comments and colours. One that directly follows other text and stands before
    // a hex digit, as in tint=#ff0000, is left to Next at once; after a space or at the start of a
    // line, LooksLikeColor decides.
    void SkipSpaceAndComments() {
        while (pos_ < src_.size()) {
            char c = src_[pos_];
            if (c == ' ' || c == '\t' || c == '\r') {
                ++pos_;
            } else if (c == '#' && (pos_ + 1 >= src_.size() || !IsHex(src_[pos_ + 1]) ||
                                    AtLineStartOrSpace())) {
                // A comment; "#rrggbb" after '=' is a colour (handled by Next).
                if (LooksLikeColor()) return;
                while (pos_ < src_.size() && src_[pos_] != '\n') ++pos_;
            } else {
                return;
            }
        }
    }

    std::string ReadQuoted() {
        std::string s;
        ++pos_;  // opening quote
        while (pos_ < src_.size() && src_[pos_] != '"') {
            char c = src_[pos_++];
            if (c == '\n') {
                // Reported before the line is counted, so the message names the line the text
                // began on. What was read so far is returned, and parsing goes on with the next
                // line.
                Error("text not closed before the end of the line");
                ++line_;
                return s;
            }
            if (c == '\\' && pos_ < src_.size()) {
                char e = src_[pos_++];
                if (e == 'n')
                    s += '\n';
                else if (e == 't')
                    s += '\t';
                else if (e == '"' || e == '\\')
                    s += e;
                else
                    Error(std::string("unknown escape \\") + e);
            } else {
                s += c;
            }
        }
        if (pos_ >= src_.size())
            Error("text not closed before the end of the file");
        else
            ++pos_;
        return s;
    }

    bool AtLineStartOrSpace() const {
        return pos_ == 0 || src_[pos_ - 1] == '\n' || src_[pos_ - 1] == ' ' ||
               src_[pos_ - 1] == '\t';
    }
    // '#' followed by 6 or 8 hex digits and then a delimiter, right after '=', '(' or ',' or '['.
    bool LooksLikeColor() const {
        size_t i = pos_ + 1, n = 0;
        while (i < src_.size() && n <= 8 && IsHex(src_[i])) ++i, ++n;
        if (n != 6 && n != 8) return false;
        if (i < src_.size() && WordChar(src_[i])) return false;
        size_t j = pos_;
        while (j > 0 && (src_[j - 1] == ' ' || src_[j - 1] == '\t')) --j;
        // Looks back over spaces and tabs to what stands before. In "tint = #ff0000" that is '=',
        // so it is a colour; the same "#ff0000" at the start of a line is a comment.
        return j > 0 && (src_[j - 1] == '=' || src_[j - 1] == '[' || src_[j - 1] == ',');
    }

    const std::string& src_;
    std::string file_;
    Session& session_;
    size_t pos_ = 0;
    int line_ = 1;
};

// Expects hex digits only, as the lexer collects them. "ff8000" gives 15 * 16 + 15 = 255, 8 * 16 +
// 0 = 128 and 0, so 1, about 0.502 and 0. With six digits the alpha is 1.
Color ColorFromHex(const std::string& hex) {
    unsigned v[8] = {};
    for (size_t i = 0; i < hex.size() && i < 8; ++i) {
        char c = static_cast<char>(std::tolower(static_cast<unsigned char>(hex[i])));
        v[i] = static_cast<unsigned>(c <= '9' ? c - '0' : c - 'a' + 10);
    }
    auto byte = [&](int i) { return (v[2 * i] * 16 + v[2 * i + 1]) / 255.f; };
    return {byte(0), byte(1), byte(2), hex.size() == 8 ? byte(3) : 1.f};
}

// Where the items of a block go: a file's top level (nodes, includes, instances, extends), a
// node's body, or the body of an extend or instance (component lines change what is there).
enum class Body { File, Node, Extend };

// Reads one file by recursive descent with up to two tokens of lookahead. After an error it
// usually skips to the end of the line and goes on, so that one run can report several mistakes. A
// Parser for a nested file shares the Session and takes over the nesting depth.
class Parser {
public:
    Parser(const std::string& text, std::string file, Session& session,
           std::vector<ExtendDecl>& extends, int depth, std::string base_path)
        : lexer_(text, file, session),
          file_(std::move(file)),
          session_(session),
          extends_(extends),
          depth_(depth),
          path_(std::move(base_path)) {
        buf_.push_back(lexer_.Next());
    }

    // Reads items until the end of the file or, with until_brace, until the '}' that closes the
    // owner's block. Nodes go to `nodes` and components to `owner`. A null owner means the top
    // level of a file, where components are refused; until_brace needs an owner, since the message
    // for a missing brace names it.
    void ParseItems(std::vector<SceneNodeDecl>& nodes, SceneNodeDecl* owner, Body body,
                    bool until_brace) {
        while (!session_.Stopped()) {
            SkipNewlines();
            const Token& tok = Peek();
            if (tok.kind == Token::Kind::End) {
                // After a stop the End token does not mean that the text ran out, so no missing
                // brace is claimed.
                if (until_brace && !session_.Stopped())
                    Error(owner->line, "'{' of node '" + owner->name + "' is not closed");
                return;
            }
            if (IsPunct('}')) {
                const int line = tok.line;
                Advance();
                if (until_brace) return;
                Error(line, "'}' without a matching '{'");
                continue;
            }
            if (tok.kind != Token::Kind::Word) {
                Error(tok.line, "expected 'node', 'include' or a component type");
                SkipLine();
                continue;
            }
            // Copied, because Advance removes the token that tok refers to.
            const std::string word = tok.text;
            const int line = tok.line;
            // The item words are not reserved: when '=' follows, "node" or "include" is a field
            // name and goes on to the branches for fields.
            if (word == "node" && !NextIsEquals()) {
                Advance();
                if (auto node = ParseNode()) nodes.push_back(std::move(*node));
            } else if (word == "include" && !NextIsEquals()) {
                Advance();
                ParseInclude(nodes);
            } else if (word == "instance" && !NextIsEquals()) {
                Advance();
                if (auto node = ParseInstance()) nodes.push_back(std::move(*node));
            } else if (word == "extend" && !NextIsEquals()) {
                Advance();
                // Parsed before the check on its place, so that a misplaced extend is consumed as
                // a whole and gives one error, not one more for each line of its body.
                ExtendDecl e = ParseExtend();
                if (body != Body::File) {
                    Error(line, "'extend' stands at the top level of a scene or fragment");
                } else if (!e.path.empty()) {
                    // An extend whose path was refused came back with an empty path and is dropped
                    // here; its error is already told.
                    if (++session_.extends > SceneFile::MAX_EXTENDS)
                        session_.Stop(file_, line,
                                      "more than " + std::to_string(SceneFile::MAX_EXTENDS) +
                                          " extends in one scene");
                    else
                        extends_.push_back(std::move(e));
                }
            } else if (owner && NextIsEquals() && !owner->components.empty()) {
                // "field = value" on a line of its own continues the component before it.
                auto& last = owner->components.back();
                while (Peek().kind == Token::Kind::Word && NextIsEquals() && !session_.Stopped())
                    last.fields.push_back(ParseAssignment());
            } else if (!owner) {
                Error(line, "component '" + word + "' outside a node");
                SkipLine();
            } else if (NextIsEquals()) {
                Error(line,
                      "field '" + word + "' before any component of node '" + owner->name + "'");
                SkipLine();
            } else if (word == "add") {
                Advance();
                if (body != Body::Extend || Peek().kind != Token::Kind::Word) {
                    // Two mistakes share this branch: 'add' outside the body of an extend or
                    // instance, and 'add' without a type after it. Nodes written inside an
                    // extend's body count as plain nodes, so 'add' is refused in them.
                    Error(line, body != Body::Extend
                                    ? "'add' is for the body of an extend or instance; a node's "
                                      "own components are written without it"
                                    : "'add' must be followed by a component type");
                    SkipLine();
                    continue;
                }
                owner->components.push_back(ParseComponent(true));
            } else {
                // In a plain node this declares a component; in the body of an extend or instance
                // it is a change, which Apply merges into the component of that type.
                owner->components.push_back(ParseComponent(false));
            }
        }
    }

private:
    // --- Tokens
    const Token& Peek() const { return buf_.front(); }
    // Adding to the back of a deque leaves references to its elements valid, so a token got from
    // Peek can still be used after this call. Advance is what ends its life.
    const Token& PeekNext() {
        if (buf_.size() < 2) buf_.push_back(lexer_.Next());
        return buf_[1];
    }
    void Advance() {
        buf_.pop_front();
        ++consumed_;
        // buf_ is refilled at once and therefore never empty, which Peek relies on.
        if (buf_.empty()) buf_.push_back(lexer_.Next());
    }
    bool IsPunct(char c) const { return Peek().kind == Token::Kind::Punct && Peek().punct == c; }
    bool AtLineEnd() const {
        return Peek().kind == Token::Kind::Newline || Peek().kind == Token::Kind::End;
    }
    bool NextIsEquals() {
        const Token& n = PeekNext();
        return n.kind == Token::Kind::Punct && n.punct == '=';
    }
    void SkipNewlines() {
        while (Peek().kind == Token::Kind::Newline) Advance();
    }
    // Stops in front of the newline and does not take it, so the caller still sees the end of the
    // line.
    void SkipLine() {
        while (!AtLineEnd()) Advance();
    }
    void Error(int line, const std::string& msg, const std::string& node_path = "") {
        session_.Error(file_, line, msg, node_path);
    }

    // Counts one level of nesting for the life of the guard; past the limit, reading stops.
    class Nest {
    public:
        Nest(Parser& p, int line) : p_(p) {
            if (++p_.depth_ > SceneFile::MAX_DEPTH)
                p_.session_.Stop(
                    p_.file_, line,
                    "nested deeper than " + std::to_string(SceneFile::MAX_DEPTH) + " levels");
        }
        // The constructor counts up even when it passes the limit, so counting down without a
        // condition keeps the two in balance.
        ~Nest() { --p_.depth_; }
        // False after a stop for any reason, not just for depth, so it also serves as the
        // condition of the loops inside a block.
        bool Ok() const { return !p_.session_.Stopped(); }

    private:
        Parser& p_;
    };

    std::string ChildPath(const std::string& name) const {
        return path_.empty() ? name : path_ + "/" + name;
    }

    // --- Items
    std::optional<SceneNodeDecl> ParseNode() {
        SceneNodeDecl node;
        node.file = file_;
        node.line = Peek().line;
        if (Peek().kind == Token::Kind::Word || Peek().kind == Token::Kind::Text) {
            node.name = Peek().text;
            Advance();
        } else {
            // A node without a name is reported but still read to its end, so that its body is
            // consumed and mistakes in it are found as well.
            Error(Peek().line, "'node' must be followed by its name");
        }
        if (!session_.CountNodes(1, 0, file_, node.line)) return std::nullopt;
        // Properties stand on the head line only. A word without '=' is not skipped but reported
        // by ParseAssignment, which consumes it, so the loop moves on.
        while (Peek().kind == Token::Kind::Word && !session_.Stopped())
            node.props.push_back(ParseAssignment());
        ParseBody(node, Body::Node, "node '" + node.name + "'");
        return node;
    }

    // The block after a node, extend or instance head, if there is one.
    void ParseBody(SceneNodeDecl& node, Body body, const std::string& what) {
        if (IsPunct('{')) {
            Nest nest(*this, Peek().line);
            Advance();
            if (!nest.Ok()) return;
            std::string outer = path_;
            // An extend's body has no name and its path was set by ParseExtend, so it stays as it
            // is. A node or an instance with a name adds a level: inside UI, the body of Panel is
            // read as UI/Panel.
            path_ = body == Body::Extend && node.name.empty() ? path_ : ChildPath(node.name);
            ParseItems(node.children, &node, body, true);
            path_ = outer;
        } else if (!AtLineEnd() && !IsPunct('}')) {
            Error(Peek().line, "expected a property, '{' or the end of the line after " + what);
            SkipLine();
        }
    }

    // `name=value ...` after an extend's path or an instance's file: node properties, and
    // `Type.field=value` for a component of the node (collected as changes to it).
    void ParseHead(SceneNodeDecl& into, std::string* name) {
        // With x=1 Text.size=12 Text.bold=true, x becomes a property and the two others become one
        // change of Text with two fields. Only the first dot splits, so Text.font.size is the
        // field "font.size" of Text.
        while (Peek().kind == Token::Kind::Word && !session_.Stopped()) {
            SceneField f = ParseAssignment();
            auto dot = f.name.find('.');
            // Only an instance passes `name`, since its root may be renamed. For an extend "name"
            // is handled like another property.
            if (name && f.name == "name") {
                if (f.value.kind == SceneValue::Kind::Word ||
                    f.value.kind == SceneValue::Kind::Text)
                    *name = f.value.text;
                else
                    Error(f.line, "an instance's name is a word or a quoted text");
            } else if (dot == std::string::npos) {
                into.props.push_back(std::move(f));
            } else if (dot == 0 || dot + 1 == f.name.size()) {
                Error(f.line, "'" + f.name + "' is not Component.field");
            } else {
                std::string type = f.name.substr(0, dot);
                f.name = f.name.substr(dot + 1);
                SceneComponentDecl* comp = nullptr;
                for (auto& c : into.components)
                    if (c.type == type) comp = &c;
                if (!comp) {
                    // Marked as not added, so Apply looks for an existing component of this type
                    // and does not create one.
                    into.components.push_back({type, {}, f.line, file_, false});
                    comp = &into.components.back();
                }
                comp->fields.push_back(std::move(f));
            }
        }
    }

    ExtendDecl ParseExtend() {
        ExtendDecl e;
        e.file = file_;
        e.line = Peek().line;
        if (Peek().kind != Token::Kind::Ref) {
            Error(e.line, "'extend' must be followed by the @path of the node it changes");
            SkipLine();
            return e;
        }
        e.path = Peek().text;
        Advance();
        // Extends are applied from the roots after reading, when there is no current node a
        // relative path could start from. The path is emptied so that ParseItems drops the extend,
        // but its body is still read.
        if (e.path == "." || e.path.starts_with("./") || e.path.starts_with("../")) {
            Error(e.line,
                  "an extend names its node by its path from the scene root, not @" + e.path);
            e.path.clear();
        }
        e.body.file = file_;
        e.body.line = e.line;
        ParseHead(e.body, nullptr);
        std::string outer = path_;
        // The body's nodes are children of the extended node, so paths in messages start from
        // there and not from the place where the extend is written.
        path_ = e.path;
        ParseBody(e.body, Body::Extend, "extend @" + e.path);
        path_ = outer;
        return e;
    }

    // Reads the head, fetches the prefab, reads the body and only then copies the prefab and
    // applies head and body to the copy. The prefab comes before the body because its name, unless
    // the head gives another, is part of the path in the body's messages.
    std::optional<SceneNodeDecl> ParseInstance() {
        const int line = Peek().line;
        if (Peek().kind != Token::Kind::Text) {
            Error(line, "'instance' must be followed by a quoted file name");
            SkipLine();
            return std::nullopt;
        }
        const std::string name = Peek().text;
        Advance();
        SceneNodeDecl head;
        head.file = file_;
        head.line = line;
        std::string new_name;
        ParseHead(head, &new_name);
        // The pointer leads into session_.prefabs. A std::map does not move its elements when
        // others are inserted, so it holds even if the body below instances further prefabs.
        const SceneNodeDecl* prefab = Prefab(name, line);
        const std::string shown = new_name.empty() && prefab ? prefab->name : new_name;
        head.name = shown;
        std::string outer = path_;
        ParseBody(head, Body::Extend, "instance '" + name + "'");
        path_ = outer;
        // Checked after ParseBody, so that the body of an instance whose prefab failed is still
        // consumed and not read as items of the surrounding node.
        if (!prefab || session_.Stopped()) return std::nullopt;
        // Every instance is a full copy and is counted as one. A prefab of 10 nodes used three
        // times adds 30 here, besides the 10 counted while its file was parsed.
        size_t nodes = 0, components = 0;
        CountTree(*prefab, nodes, components);
        if (!session_.CountNodes(nodes, components, file_, line)) return std::nullopt;
        const std::string path = ChildPath(shown);
        // The depth guard ran when the prefab was first read, perhaps at a shallow place, so each
        // new place is checked again. A prefab with 3 levels below its root, put at UI/Panel,
        // reaches 3 + 2 = 5.
        size_t depth = TreeDepth(prefab->children, SceneFile::MAX_DEPTH) + PathDepth(path);
        if (depth > SceneFile::MAX_DEPTH) {
            session_.Stop(file_, line,
                          "instance '" + name + "' would nest nodes deeper than " +
                              std::to_string(SceneFile::MAX_DEPTH) + " levels");
            return std::nullopt;
        }
        // A copy, since the cached prefab must stay unchanged for the next instance. It keeps the
        // prefab's file and line; only the name is set from here.
        SceneNodeDecl copy = *prefab;
        copy.name = shown;
        head.name.clear();
        Apply(copy, path, std::move(head), session_);
        return copy;
    }

    // The one root node of a prefab file, parsed once per scene.
    const SceneNodeDecl* Prefab(const std::string& name, int line) {
        auto path = session_.Resolve(name, "instance", "prefab", file_, line);
        if (!path) return nullptr;
        std::string key = Session::Key(*path);
        // An entry without a value marks a prefab that failed before: nullptr is returned and
        // nothing is reported a second time.
        if (auto it = session_.prefabs.find(key); it != session_.prefabs.end())
            return it->second ? &*it->second : nullptr;
        if (!session_.Enter(key, name, "instance", file_, line)) return nullptr;
        std::optional<SceneNodeDecl> root;
        if (auto text = session_.Read(*path, name, file_, line)) {
            std::vector<SceneNodeDecl> roots;
            // A prefab has its own list of extends, applied before the result is cached. Their
            // paths start at the prefab's root, and every instance gets the changed tree.
            std::vector<ExtendDecl> extends;
            Parser sub(*text, name, session_, extends, depth_, "");
            sub.ParseItems(roots, nullptr, Body::File, false);
            ApplyExtends(roots, extends, session_);
            if (roots.size() == 1)
                root = std::move(roots.front());
            else if (!session_.Stopped())
                Error(line, "prefab '" + name + "' must hold one root node, it holds " +
                                std::to_string(roots.size()));
        }
        session_.Leave(key);
        // Stored on failure too, which creates the empty entry the lookup above relies on.
        auto& slot = session_.prefabs[key];
        slot = std::move(root);
        return slot ? &*slot : nullptr;
    }

    // The nodes of the included file are put in at this point, as if written here. The file is
    // read as a top level even when the include stands inside a node, so it can bring nodes but no
    // components for that node.
    void ParseInclude(std::vector<SceneNodeDecl>& nodes) {
        int line = Peek().line;
        if (Peek().kind != Token::Kind::Text) {
            Error(line, "'include' must be followed by a quoted file name");
            SkipLine();
            return;
        }
        std::string name = Peek().text;
        Advance();
        auto path = session_.Resolve(name, "include", "included file", file_, line);
        if (!path) return;
        std::string key = Session::Key(*path);
        if (!session_.Enter(key, name, "include", file_, line)) return;
        if (auto text = session_.Read(*path, name, file_, line)) {
            std::vector<SceneNodeDecl> included;
            // The sub-parser shares extends_, so extends in a fragment wait for the whole tree of
            // the including file and name nodes by their path from its root. That sets an include
            // apart from a prefab.
            Parser sub(*text, name, session_, extends_, depth_, path_);
            sub.ParseItems(included, nullptr, Body::File, false);
            for (auto& n : included) nodes.push_back(std::move(n));
        }
        session_.Leave(key);
    }

    // The current token must be a word. It is consumed even when '=' is missing, which guarantees
    // progress to the loops that call this.
    SceneField ParseAssignment() {
        SceneField f;
        f.name = Peek().text;
        f.line = Peek().line;
        f.file = file_;
        Advance();
        if (!IsPunct('=')) {
            Error(f.line, "expected '=' after '" + Lexer::Shorten(f.name) + "'");
            return f;
        }
        Advance();
        f.value = ParseValue();
        return f;
    }

    SceneComponentDecl ParseComponent(bool add) {
        SceneComponentDecl c;
        c.type = Peek().text;
        c.line = Peek().line;
        c.file = file_;
        c.add = add;
        Advance();
        // Counted for a change in an extend's body as well as for a new component.
        if (!session_.CountNodes(0, 1, file_, c.line)) return c;
        if (IsPunct('{')) {
            Nest nest(*this, Peek().line);
            Advance();
            // Inside braces newlines are free, so fields may be spread over lines. Without braces
            // the component ends with its line, though ParseItems adds field lines that follow.
            while (nest.Ok()) {
                SkipNewlines();
                if (IsPunct('}')) {
                    Advance();
                    break;
                }
                if (Peek().kind == Token::Kind::End) {
                    Error(c.line, "'{' of component '" + c.type + "' is not closed");
                    break;
                }
                if (Peek().kind != Token::Kind::Word) {
                    Error(Peek().line, "expected a field name in component '" + c.type + "'");
                    SkipLine();
                    continue;
                }
                c.fields.push_back(ParseAssignment());
            }
        } else {
            // Fields up to the end of the line; a word not followed by '=' starts the next
            // component of the same line.
            while (Peek().kind == Token::Kind::Word && NextIsEquals() && !session_.Stopped())
                c.fields.push_back(ParseAssignment());
            // A word is left alone because it starts the next component: "Image Text size=3"
            // declares an Image without fields and then a Text with one.
            if (!AtLineEnd() && !IsPunct('}') && Peek().kind != Token::Kind::Word) {
                Error(Peek().line,
                      "expected a field or the end of the line in component '" + c.type + "'");
                SkipLine();
            }
        }
        return c;
    }

    // --- Values
    SceneValue ParseValue() {
        SceneValue v;
        const Token& tok = Peek();
        v.line = tok.line;
        switch (tok.kind) {
            case Token::Kind::Number:
                v.kind = SceneValue::Kind::Number;
                v.number = tok.number;
                // Only the spelling for messages is shortened; the value is in number.
                v.text = Lexer::Shorten(tok.text);
                Advance();
                return v;
            case Token::Kind::Text:
                v.kind = SceneValue::Kind::Text;
                v.text = tok.text;
                Advance();
                return v;
            case Token::Kind::Ref:
                v.kind = SceneValue::Kind::Ref;
                v.text = tok.text;
                Advance();
                return v;
            case Token::Kind::Color:
                v.kind = SceneValue::Kind::Color;
                // A wrong length was reported by the lexer; its value is never used.
                if (tok.text.size() == 6 || tok.text.size() == 8) v.color = ColorFromHex(tok.text);
                Advance();
                return v;
            case Token::Kind::Word: {
                std::string word = tok.text;
                Advance();
                // Only bare words have these meanings: "true" in quotes was lexed as a text and
                // stays one.
                if (word == "true" || word == "false") {
                    v.kind = SceneValue::Kind::Bool;
                    v.boolean = word == "true";
                } else if (word == "none") {
                    v.kind = SceneValue::Kind::None;
                } else {
                    v.kind = SceneValue::Kind::Word;
                    v.text = std::move(word);
                }
                return v;
            }
            case Token::Kind::Punct:
                if (tok.punct == '(') return ParseVector();
                if (tok.punct == '[') return ParseList();
                if (tok.punct == '{') return ParseRecord();
                break;
            default:
                break;
        }
        Error(tok.line, "expected a value");
        // At the end of a line nothing is consumed, so "size=" with no value does not pull in the
        // next line. Any other token is passed over, which keeps lists moving.
        if (!AtLineEnd()) Advance();
        return v;
    }

    // Parses the items of a bracketed value up to `close` (the opening bracket is the current
    // token): newlines and commas between items are free. `item` parses one item and answers
    // false to stop at an error it has reported.
    template <class Item>
    void ParseBracketed(char close, const char* open_text, int line, Item item) {
        // The guard counts each bracket, so lists within lists meet the same limit as nested
        // nodes.
        Nest nest(*this, line);
        Advance();
        while (nest.Ok()) {
            SkipNewlines();
            if (IsPunct(close)) {
                Advance();
                return;
            }
            if (Peek().kind == Token::Kind::End) {
                Error(line, std::string("'") + open_text + "' is not closed");
                return;
            }
            size_t before = consumed_;
            // An item that stops has skipped to the end of its line; the closing bracket is then
            // not looked for, which spares a second message about the same mistake.
            if (!item()) return;
            SkipNewlines();
            // One comma is taken if there is one, so "(1 2)" and "(1, 2)" read the same, and a
            // comma before the closing bracket is allowed.
            if (IsPunct(',')) Advance();
            if (consumed_ == before) Advance();  // never loop on a token nothing took
        }
    }

    SceneValue ParseVector() {
        SceneValue v;
        v.kind = SceneValue::Kind::Vector;
        v.line = Peek().line;
        ParseBracketed(')', "(", v.line, [&] {
            if (Peek().kind != Token::Kind::Number) {
                Error(Peek().line, "a vector holds numbers only");
                SkipLine();
                return false;
            }
            v.numbers.push_back(Peek().number);
            Advance();
            return true;
        });
        if (v.numbers.empty()) Error(v.line, "empty vector");
        return v;
    }

    SceneValue ParseList() {
        SceneValue v;
        v.kind = SceneValue::Kind::List;
        v.line = Peek().line;
        ParseBracketed(']', "[", v.line, [&] {
            // Items may be of mixed kinds, lists and records included; nothing here compares them.
            v.items.push_back(ParseValue());
            return true;
        });
        return v;
    }

    SceneValue ParseRecord() {
        SceneValue v;
        v.kind = SceneValue::Kind::Record;
        v.line = Peek().line;
        ParseBracketed('}', "{", v.line, [&] {
            if (Peek().kind != Token::Kind::Word) {
                Error(Peek().line, "expected a field name in a record");
                SkipLine();
                // After a bad entry the record goes on with the next line. At the end of the file
                // it stops here, so that the unclosed brace is not reported on top.
                return Peek().kind != Token::Kind::End;
            }
            SceneField f = ParseAssignment();
            // Entries keep their written order, and a repeated name is kept as a second entry.
            v.fields.emplace_back(f.name, std::move(f.value));
            return true;
        });
        return v;
    }

public:
    // Applies the body of an extend or instance to `target` (the node at `path`).
    static void Apply(SceneNodeDecl& target, const std::string& path, SceneNodeDecl&& body,
                      Session& session) {
        auto error = [&](const std::string& file, int line, const std::string& message) {
            session.Error(file, line, message, path);
        };
        // Replacing a property of the target is the purpose of an extend, but the same property
        // twice in one body is a mistake. This set holds the names seen in the body, so only the
        // second case is refused.
        std::set<std::string> given;
        for (auto& p : body.props) {
            if (!given.insert(p.name).second) {
                error(p.file, p.line, "property '" + p.name + "' is given twice");
                continue;
            }
            auto it = std::find_if(target.props.begin(), target.props.end(),
                                   [&](const SceneField& f) { return f.name == p.name; });
            if (it != target.props.end())
                *it = std::move(p);
            else
                target.props.push_back(std::move(p));
        }
        for (auto& c : body.components) {
            if (c.add) {
                // Added at once, so a later line of the same body can already change the new
                // component.
                target.components.push_back(std::move(c));
                continue;
            }
            // The pointer stays good for this entry, because target.components does not grow
            // between the search and the last field.
            SceneComponentDecl* found = nullptr;
            int count = 0;
            for (auto& have : target.components)
                if (have.type == c.type) {
                    found = &have;
                    ++count;
                }
            if (count == 0) {
                error(c.file, c.line,
                      "the node has no " + c.type + " to change (write 'add " + c.type +
                          "' for a new one)");
                continue;
            }
            if (count > 1) {
                error(c.file, c.line,
                      "the node has " + std::to_string(count) + " " + c.type +
                          " components; an extend cannot tell which one to change");
                continue;
            }
            // The check covers one component entry. Two separate entries for the same type in a
            // body are both applied, and the later value wins.
            std::set<std::string> fields_given;
            for (auto& f : c.fields) {
                if (!fields_given.insert(f.name).second) {
                    error(f.file, f.line, "field '" + c.type + "." + f.name + "' is given twice");
                    continue;
                }
                auto it = std::find_if(found->fields.begin(), found->fields.end(),
                                       [&](const SceneField& g) { return g.name == f.name; });
                if (it != found->fields.end())
                    *it = std::move(f);
                else
                    found->fields.push_back(std::move(f));
            }
        }
        // Starts with the children already there and takes in each new one, so a name is refused
        // whether it clashes with the target or with a sibling from the same body.
        std::unordered_set<std::string> names;
        for (auto& child : target.children) names.insert(child.name);
        for (auto& child : body.children) {
            if (!names.insert(child.name).second) {
                error(child.file, child.line,
                      "the node already has a child '" + child.name + "' (extend @" + path + "/" +
                          child.name + " to change it)");
                continue;
            }
            target.children.push_back(std::move(child));
        }
    }

    // Applies them in the order they were read, so a later extend overrides an earlier one and can
    // name a node that an earlier one added. Instances were expanded while reading, so paths may
    // lead into them as well.
    static void ApplyExtends(std::vector<SceneNodeDecl>& roots, std::vector<ExtendDecl>& extends,
                             Session& session) {
        for (auto& e : extends) {
            if (session.Stopped()) return;
            SceneNodeDecl* target = FindDecl(roots, e.path);
            if (!target) {
                session.Error(e.file, e.line, "no node at this path to extend", e.path);
                continue;
            }
            // The body was read at the depth where the extend is written, not where its nodes end
            // up. An extend of Root/Panel that brings two levels of nodes reaches 2 + 2 = 4.
            size_t depth = PathDepth(e.path) + TreeDepth(e.body.children, SceneFile::MAX_DEPTH);
            if (depth > SceneFile::MAX_DEPTH) {
                session.Stop(e.file, e.line,
                             "the extend would nest nodes deeper than " +
                                 std::to_string(SceneFile::MAX_DEPTH) + " levels");
                return;
            }
            Apply(*target, e.path, std::move(e.body), session);
        }
    }

private:
    // Must stay declared before file_: members are initialised in this order, and the lexer has to
    // copy the file name before the constructor moves it into file_.
    Lexer lexer_;
    // The current token in front and, after PeekNext, the one behind it.
    std::deque<Token> buf_;
    // Tokens taken so far; ParseBracketed compares it before and after an item to see whether
    // anything was consumed.
    size_t consumed_ = 0;
    std::string file_;
    Session& session_;
    // The list of the file being parsed; an included file adds to its includer's, a prefab to its
    // own.
    std::vector<ExtendDecl>& extends_;
    int depth_;
    std::string path_;  // of the node whose items are being read, for messages
};

}  // namespace

// Nodes are appended to out and errors to errors; neither is cleared first. With errors that did
// not stop the parse, out still receives the nodes and the result is false, so callers must go by
// the result and not by whether out is filled.
bool SceneFile::Parse(const std::string& text, const std::string& file,
                      const std::string& include_root, std::vector<SceneNodeDecl>& out,
                      std::vector<SceneError>& errors) {
    size_t before = errors.size();
    if (text.size() > MAX_FILE_BYTES) {
        errors.push_back({file, 0, "", "", "the file is larger than 4 MiB"});
        return false;
    }
    Session session(include_root, errors);
    std::vector<ExtendDecl> extends;
    std::vector<SceneNodeDecl> nodes;
    {
        Parser parser(text, file, session, extends, 0, "");
        parser.ParseItems(nodes, nullptr, Body::File, false);
        // Runs after the last item is read, because an extend may stand above the node it changes
        // or come from an included file.
        Parser::ApplyExtends(nodes, extends, session);
    }
    // Only a finished, sound tree is handed on: a stopped parse may have left it half made.
    if (session.Stopped()) return false;
    for (auto& n : nodes) out.push_back(std::move(n));
    return errors.size() == before;
}

// Messages carry display_name, while path is used only to open the file.
bool SceneFile::ParseFile(const std::string& path, const std::string& display_name,
                          const std::string& include_root, std::vector<SceneNodeDecl>& out,
                          std::vector<SceneError>& errors) {
    std::error_code ec;
    uintmax_t size = fs::file_size(path, ec);
    // A failed size query is not reported here: for a missing file the open below fails and gives
    // the message. Parse checks the length again on what was really read.
    if (!ec && size > MAX_FILE_BYTES) {
        errors.push_back({display_name, 0, "", "", "the file is larger than 4 MiB"});
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        errors.push_back({display_name, 0, "", "", "cannot read the file"});
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return Parse(ss.str(), display_name, include_root, out, errors);
}

}  // namespace platform
