#include "platform/scene/SceneFile.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace platform {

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

namespace {

struct Token {
    enum class Kind { End, Newline, Word, Text, Number, Ref, Color, Punct };
    Kind kind = Kind::End;
    std::string text;
    double number = 0;
    char punct = 0;
    int line = 1;
};

class Lexer {
public:
    Lexer(const std::string& src, const std::string& file, std::vector<SceneError>& errors)
        : src_(src), file_(file), errors_(errors) {}

    std::vector<Token> Run() {
        std::vector<Token> out;
        while (true) {
            Token t = Next();
            out.push_back(t);
            if (t.kind == Token::Kind::End) break;
        }
        return out;
    }

private:
    void Error(const std::string& msg) { errors_.push_back({file_, line_, "", "", msg}); }
    static bool WordChar(char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' ||
               static_cast<unsigned char>(c) >= 0x80;
    }
    static bool PathChar(char c) { return WordChar(c) || c == '/'; }

    std::string ReadQuoted() {
        std::string s;
        ++pos_;  // opening quote
        while (pos_ < src_.size() && src_[pos_] != '"') {
            char c = src_[pos_++];
            if (c == '\n') {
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

    Token Next() {
        while (pos_ < src_.size()) {
            char c = src_[pos_];
            if (c == ' ' || c == '\t' || c == '\r') {
                ++pos_;
            } else if (c == '#' && (pos_ + 1 >= src_.size() ||
                                    !std::isxdigit(static_cast<unsigned char>(src_[pos_ + 1])) ||
                                    AtLineStartOrSpace())) {
                // A comment; "#rrggbb" after '=' is a colour (handled below).
                if (LooksLikeColor()) break;
                while (pos_ < src_.size() && src_[pos_] != '\n') ++pos_;
            } else {
                break;
            }
        }
        Token t;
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
            while (pos_ < src_.size() && std::isxdigit(static_cast<unsigned char>(src_[pos_])))
                ++pos_;
            t.kind = Token::Kind::Color;
            t.text = src_.substr(start, pos_ - start);
            if (t.text.size() != 6 && t.text.size() != 8) Error("a colour is #rrggbb or #rrggbbaa");
            return t;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            ((c == '-' || c == '+' || c == '.') && pos_ + 1 < src_.size() &&
             (std::isdigit(static_cast<unsigned char>(src_[pos_ + 1])) || src_[pos_ + 1] == '.'))) {
            size_t start = pos_;
            ++pos_;
            while (pos_ < src_.size() &&
                   (std::isalnum(static_cast<unsigned char>(src_[pos_])) || src_[pos_] == '.' ||
                    ((src_[pos_] == '-' || src_[pos_] == '+') &&
                     (src_[pos_ - 1] == 'e' || src_[pos_ - 1] == 'E'))))
                ++pos_;
            t.kind = Token::Kind::Number;
            t.text = src_.substr(start, pos_ - start);
            std::istringstream in(t.text);
            in.imbue(std::locale::classic());
            in >> t.number;
            if (!in || in.peek() != EOF) Error("'" + t.text + "' is not a number");
            return t;
        }
        if (WordChar(c)) {
            size_t start = pos_;
            while (pos_ < src_.size() && WordChar(src_[pos_])) ++pos_;
            t.kind = Token::Kind::Word;
            t.text = src_.substr(start, pos_ - start);
            return t;
        }
        if (std::string("{}()[]=,").find(c) != std::string::npos) {
            ++pos_;
            t.kind = Token::Kind::Punct;
            t.punct = c;
            return t;
        }
        ++pos_;
        Error(std::string("unexpected character '") + c + "'");
        return Next();
    }

    bool AtLineStartOrSpace() const {
        return pos_ == 0 || src_[pos_ - 1] == '\n' || src_[pos_ - 1] == ' ' ||
               src_[pos_ - 1] == '\t';
    }
    // '#' followed by 6 or 8 hex digits and then a delimiter, right after '=', '(' or ',' or '['.
    bool LooksLikeColor() const {
        size_t i = pos_ + 1, n = 0;
        while (i < src_.size() && std::isxdigit(static_cast<unsigned char>(src_[i]))) ++i, ++n;
        if (n != 6 && n != 8) return false;
        if (i < src_.size() && WordChar(src_[i])) return false;
        size_t j = pos_;
        while (j > 0 && (src_[j - 1] == ' ' || src_[j - 1] == '\t')) --j;
        return j > 0 && (src_[j - 1] == '=' || src_[j - 1] == '[' || src_[j - 1] == ',');
    }

    const std::string& src_;
    std::string file_;
    std::vector<SceneError>& errors_;
    size_t pos_ = 0;
    int line_ = 1;
};

class Parser {
public:
    Parser(std::vector<Token> tokens, std::string file, std::string include_root,
           std::set<std::string>& stack, std::vector<SceneError>& errors)
        : t_(std::move(tokens)),
          file_(std::move(file)),
          include_root_(std::move(include_root)),
          stack_(stack),
          errors_(errors) {}

    void ParseItems(std::vector<SceneNodeDecl>& nodes, SceneNodeDecl* owner, bool until_brace) {
        while (true) {
            SkipNewlines();
            const Token& tok = Peek();
            if (tok.kind == Token::Kind::End) {
                if (until_brace)
                    Error(owner->line, "'{' of node '" + owner->name + "' is not closed");
                return;
            }
            if (IsPunct('}')) {
                if (until_brace) {
                    ++i_;
                    return;
                }
                Error(tok.line, "'}' without a matching '{'");
                ++i_;
                continue;
            }
            if (tok.kind != Token::Kind::Word) {
                Error(tok.line, "expected 'node', 'include' or a component type");
                SkipLine();
                continue;
            }
            if (tok.text == "node") {
                ++i_;
                nodes.push_back(ParseNode());
            } else if (tok.text == "include") {
                ++i_;
                ParseInclude(nodes);
            } else if (owner && NextIsEquals() && !owner->components.empty()) {
                // "field = value" on a line of its own continues the component before it.
                auto& last = owner->components.back();
                while (Peek().kind == Token::Kind::Word && NextIsEquals())
                    last.fields.push_back(ParseAssignment());
            } else {
                if (!owner) {
                    Error(tok.line, "component '" + tok.text + "' outside a node");
                    SkipLine();
                    continue;
                }
                if (NextIsEquals()) {
                    Error(tok.line, "field '" + tok.text + "' before any component of node '" +
                                        owner->name + "'");
                    SkipLine();
                    continue;
                }
                owner->components.push_back(ParseComponent());
            }
        }
    }

private:
    const Token& Peek() const { return t_[i_]; }
    bool IsPunct(char c) const { return Peek().kind == Token::Kind::Punct && Peek().punct == c; }
    bool NextIsEquals() const {
        return i_ + 1 < t_.size() && t_[i_ + 1].kind == Token::Kind::Punct &&
               t_[i_ + 1].punct == '=';
    }
    void SkipNewlines() {
        while (Peek().kind == Token::Kind::Newline) ++i_;
    }
    void SkipLine() {
        while (Peek().kind != Token::Kind::Newline && Peek().kind != Token::Kind::End) ++i_;
    }
    void Error(int line, const std::string& msg) { errors_.push_back({file_, line, "", "", msg}); }

    SceneNodeDecl ParseNode() {
        SceneNodeDecl node;
        node.file = file_;
        node.line = Peek().line;
        if (Peek().kind == Token::Kind::Word || Peek().kind == Token::Kind::Text) {
            node.name = Peek().text;
            ++i_;
        } else {
            Error(Peek().line, "'node' must be followed by its name");
        }
        while (Peek().kind == Token::Kind::Word) node.props.push_back(ParseAssignment());
        if (IsPunct('{')) {
            ++i_;
            ParseItems(node.children, &node, true);
        } else if (Peek().kind != Token::Kind::Newline && Peek().kind != Token::Kind::End &&
                   !IsPunct('}')) {
            Error(Peek().line,
                  "expected a property, '{' or the end of the line after node '" + node.name + "'");
            SkipLine();
        }
        return node;
    }

    SceneField ParseAssignment() {
        SceneField f;
        f.name = Peek().text;
        f.line = Peek().line;
        ++i_;
        if (!IsPunct('=')) {
            Error(f.line, "expected '=' after '" + f.name + "'");
            return f;
        }
        ++i_;
        f.value = ParseValue();
        return f;
    }

    SceneComponentDecl ParseComponent() {
        SceneComponentDecl c;
        c.type = Peek().text;
        c.line = Peek().line;
        ++i_;
        if (IsPunct('{')) {
            ++i_;
            while (true) {
                SkipNewlines();
                if (IsPunct('}')) {
                    ++i_;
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
            while (Peek().kind == Token::Kind::Word && NextIsEquals())
                c.fields.push_back(ParseAssignment());
            if (Peek().kind != Token::Kind::Newline && Peek().kind != Token::Kind::End &&
                !IsPunct('}') && Peek().kind != Token::Kind::Word) {
                Error(Peek().line,
                      "expected a field or the end of the line in component '" + c.type + "'");
                SkipLine();
            }
        }
        return c;
    }

    SceneValue ParseValue() {
        SceneValue v;
        const Token& tok = Peek();
        v.line = tok.line;
        switch (tok.kind) {
            case Token::Kind::Number:
                v.kind = SceneValue::Kind::Number;
                v.number = tok.number;
                v.text = tok.text;
                ++i_;
                return v;
            case Token::Kind::Text:
                v.kind = SceneValue::Kind::Text;
                v.text = tok.text;
                ++i_;
                return v;
            case Token::Kind::Ref:
                v.kind = SceneValue::Kind::Ref;
                v.text = tok.text;
                ++i_;
                return v;
            case Token::Kind::Color: {
                v.kind = SceneValue::Kind::Color;
                unsigned long hex = std::stoul(tok.text.empty() ? "0" : tok.text, nullptr, 16);
                bool alpha = tok.text.size() == 8;
                unsigned long rgb = alpha ? hex >> 8 : hex;
                v.color = {((rgb >> 16) & 0xFF) / 255.f, ((rgb >> 8) & 0xFF) / 255.f,
                           (rgb & 0xFF) / 255.f, alpha ? (hex & 0xFF) / 255.f : 1.f};
                ++i_;
                return v;
            }
            case Token::Kind::Word:
                ++i_;
                if (tok.text == "true" || tok.text == "false") {
                    v.kind = SceneValue::Kind::Bool;
                    v.boolean = tok.text == "true";
                } else if (tok.text == "none") {
                    v.kind = SceneValue::Kind::None;
                } else {
                    v.kind = SceneValue::Kind::Word;
                    v.text = tok.text;
                }
                return v;
            case Token::Kind::Punct:
                if (tok.punct == '(') return ParseVector();
                if (tok.punct == '[') return ParseList();
                if (tok.punct == '{') return ParseRecord();
                break;
            default:
                break;
        }
        Error(tok.line, "expected a value");
        if (tok.kind != Token::Kind::Newline && tok.kind != Token::Kind::End) ++i_;
        return v;
    }

    // Parses the items of a bracketed value up to `close` (the opening bracket is the current
    // token): newlines and commas between items are free. `item` parses one item and answers
    // false to stop at an error it has reported.
    template <class Item>
    void ParseBracketed(char close, const char* open_text, int line, Item item) {
        ++i_;
        while (true) {
            SkipNewlines();
            if (IsPunct(close)) {
                ++i_;
                return;
            }
            if (Peek().kind == Token::Kind::End) {
                Error(line, std::string("'") + open_text + "' is not closed");
                return;
            }
            size_t before = i_;
            if (!item()) return;
            SkipNewlines();
            if (IsPunct(',')) ++i_;
            if (i_ == before) ++i_;  // never loop on a token nothing took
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
            ++i_;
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
                return Peek().kind != Token::Kind::End;
            }
            SceneField f = ParseAssignment();
            v.fields.emplace_back(f.name, std::move(f.value));
            return true;
        });
        return v;
    }

    void ParseInclude(std::vector<SceneNodeDecl>& nodes) {
        int line = Peek().line;
        if (Peek().kind != Token::Kind::Text) {
            Error(line, "'include' must be followed by a quoted file name");
            SkipLine();
            return;
        }
        std::string name = Peek().text;
        ++i_;
        if (name.find("..") != std::string::npos || (!name.empty() && name[0] == '/')) {
            Error(line, "include '" + name + "' must be a path inside the scenes folder");
            return;
        }
        std::string path = (std::filesystem::path(include_root_) / name).string();
        if (stack_.count(path)) {
            Error(line, "include '" + name + "' includes itself");
            return;
        }
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            Error(line, "included file '" + name + "' does not exist");
            return;
        }
        std::stringstream ss;
        ss << in.rdbuf();
        stack_.insert(path);
        std::vector<SceneNodeDecl> included;
        std::string text = ss.str();
        Lexer lexer(text, name, errors_);
        Parser sub(lexer.Run(), name, include_root_, stack_, errors_);
        sub.ParseItems(included, nullptr, false);
        stack_.erase(path);
        for (auto& n : included) nodes.push_back(std::move(n));
    }

    std::vector<Token> t_;
    size_t i_ = 0;
    std::string file_;
    std::string include_root_;
    std::set<std::string>& stack_;
    std::vector<SceneError>& errors_;
};

}  // namespace

bool SceneFile::Parse(const std::string& text, const std::string& file,
                      const std::string& include_root, std::vector<SceneNodeDecl>& out,
                      std::vector<SceneError>& errors) {
    size_t before = errors.size();
    Lexer lexer(text, file, errors);
    std::set<std::string> stack;
    Parser parser(lexer.Run(), file, include_root, stack, errors);
    parser.ParseItems(out, nullptr, false);
    return errors.size() == before;
}

bool SceneFile::ParseFile(const std::string& path, const std::string& display_name,
                          const std::string& include_root, std::vector<SceneNodeDecl>& out,
                          std::vector<SceneError>& errors) {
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
