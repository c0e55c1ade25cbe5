/*
 * Turns a matched request into a status, a content type and a body. The table at the end pairs
 * each path pattern with a handler function and with the broken body for the malformed fault. The
 * handlers share one signature and keep no state: those that send data read a content file by name
 * through the request's content store, and take the caller's own values through Param, which hides
 * whether they came in the form or the query. A missing content file becomes a 404, while a file
 * that is present but holds no usable line still gives 200 with an empty body.
 */
#include "Endpoints.h"

#include <sstream>

#include "HttpText.h"

namespace devserver {

// A form field wins over a query parameter of the same name. The fallback stands in only for a key
// that is absent from both: a field sent empty is returned as the empty string.
std::string EndpointRequest::Param(const std::string& key, const std::string& fallback) const {
    if (auto it = form.find(key); it != form.end()) return it->second;
    if (auto it = query.find(key); it != query.end()) return it->second;
    return fallback;
}

namespace {

constexpr const char* kText = "text/plain; charset=utf-8";
constexpr const char* kJson = "application/json; charset=utf-8";
constexpr const char* kXml = "text/xml; charset=utf-8";
constexpr const char* kHtml = "text/html; charset=utf-8";

// A PHP server's answer when its script failed: 200, an HTML fragment instead of the data.
constexpr const char* kPhpError =
    "<br />\n<b>Warning</b>:  Undefined variable $result in <b>/var/www/devserver.php</b> on line "
    "<b>12</b><br />\n";

// Names the file in the body, so that someone looking at a failed request can tell which content
// file to add.
Answer Missing(const std::string& name) {
    return {404, kText, "devserver: no " + name + " in the content folder\n"};
}

// Common path of the handlers that send a file unchanged; the content type comes from the caller,
// not from the file name.
Answer Content(const EndpointRequest& r, const std::string& name, const char* type) {
    auto text = r.content.Get(name);
    if (!text) return Missing(name);
    return {200, type, *text};
}

// The lines of `text` that are not empty and not comments ('#' first), trimmed.
std::vector<std::string> DataLines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Trimming comes first, so an indented '#' still starts a comment and a line of blanks, or
        // a lone carriage return from a CRLF file, counts as empty.
        std::string t = TrimCopy(line);
        if (t.empty() || t[0] == '#') continue;
        out.push_back(t);
    }
    return out;
}

// Replaces every occurrence in place. The search resumes behind the inserted text, so a
// replacement that itself contains `from` is not expanded again and the loop ends. `from` must not
// be empty: an empty pattern is found at every position and the loop would not finish.
void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
    for (size_t pos = s.find(from); pos != std::string::npos; pos = s.find(from, pos + to.size()))
        s.replace(pos, from.size(), to);
}

Answer InitRecord(const EndpointRequest& r) {
    return Content(r, "init.json", kJson);
}

// A text inside a JSON string: quotes, backslashes and control characters escaped.
std::string JsonEscape(std::string_view s) {
    std::string out;
    // The unsigned type matters: as signed chars, the bytes of a UTF-8 sequence would be negative,
    // pass the `c < 0x20` test and be escaped one by one. Here they reach the last branch and are
    // kept as they are.
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            static const char* hex = "0123456789abcdef";
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// The maker's games as data (content qorads.json), the request's values filled in.
Answer InHouseAdPage(const EndpointRequest& r) {
    auto page = r.content.Get("qorads.json");
    if (!page) return Missing("qorads.json");
    // The placeholders stand inside JSON strings, so the values are escaped before they go in; a
    // quote in a parameter would otherwise end the string early. A parameter that was not sent
    // leaves an empty text.
    ReplaceAll(*page, "{{appid}}", JsonEscape(r.Param("appid")));
    ReplaceAll(*page, "{{version}}", JsonEscape(r.Param("version")));
    ReplaceAll(*page, "{{os}}", JsonEscape(r.Param("os")));
    return {200, kJson, *page};
}

Answer SettingsXml(const EndpointRequest& r) {
    return Content(r, "settings.xml", kXml);
}

// Shared by the endpoints whose caller only needs to hear that the report arrived. The request is
// ignored here, so missing or odd fields are answered with OK too.
Answer Acknowledge(const EndpointRequest&) {
    return {200, kText, "OK"};
}

Answer AdConfigVersion(const EndpointRequest& r) {
    auto text = r.content.Get("adcheck.txt");
    if (!text) return Missing("adcheck.txt");
    auto lines = DataLines(*text);
    // Only the first data line counts, and it is sent without a check that it is a number. A file
    // of comments alone gives an empty 200, unlike a missing file, which gives 404.
    return {200, kText, lines.empty() ? std::string() : lines.front()};
}

// The names, one a line or separated by commas in the file, sent as one comma-separated line
// (the game splits at "," and does not trim).
Answer AdConfigList(const EndpointRequest& r) {
    auto text = r.content.Get("jsoncheck.txt");
    if (!text) return Missing("jsoncheck.txt");
    std::string body;
    for (const auto& line : DataLines(*text)) {
        // DataLines returns no empty line, so an empty body can only mean the first name. The
        // lines "a", "# old" and "b,c" become "a,b,c".
        if (!body.empty()) body += ',';
        body += line;
    }
    return {200, kText, body};
}

Answer AdConfigFile(const EndpointRequest& r) {
    // The single group of the "json" pattern is the file name without its extension: a path ending
    // in /json/top.json captures "top" and reads json/top.json. at() throws if a table row without
    // a group is given this handler.
    const std::string& name = r.captures.at(0);
    auto text = r.content.Get("json/" + name + ".json");
    if (!text) return {404, kText, "Not Found\n"};
    return {200, kJson, *text};
}

// share.txt: "TYPE COM TEXT" lines; TYPE and COM may be "*" (any); "\n" in TEXT is a line break.
// The first matching line answers. The request without "type" (the plain share call) matches
// only lines of type "*".
Answer ShareText(const EndpointRequest& r) {
    auto text = r.content.Get("share.txt");
    if (!text) return Missing("share.txt");
    std::string type = r.Param("type"), com = r.Param("com");
    for (const auto& line : DataLines(*text)) {
        std::istringstream in(line);
        std::string line_type, line_com;
        // A line with fewer than two words has no TYPE and COM to compare and is skipped.
        if (!(in >> line_type >> line_com)) continue;
        std::string rest;
        std::getline(in, rest);
        // A word read from the line is never empty, so when the request has no type, and `type` is
        // therefore empty, nothing but "*" can pass this test. The same holds for a missing com on
        // the next test.
        if (line_type != "*" && line_type != type) continue;
        if (line_com != "*" && line_com != com) continue;
        std::string share = TrimCopy(rest);
        // The file holds a backslash followed by the letter n, two characters. They are turned
        // into a real line break after the trim, so a break written at the end of a text is kept.
        ReplaceAll(share, "\\n", "\n");
        return {200, kText, share};
    }
    // No matching line is not an error: the caller gets a 200 with no text.
    return {200, kText, ""};
}

Answer Questionnaire(const EndpointRequest& r) {
    return Content(r, "questionnaire.txt", kText);
}

Answer PrivacyPolicy(const EndpointRequest& r) {
    return Content(r, "privacy.html", kHtml);
}

}  // namespace

// The table is built on the first call and not changed afterwards, so pointers to its rows, as
// FindEndpoint returns them, stay valid for the rest of the run. A row's fields follow the order
// of struct Endpoint: name, pattern, methods, summary, content type, handler, malformed body.
const std::vector<Endpoint>& Endpoints() {
    static const std::vector<Endpoint> table = {
        {"init", "/app/([^/]+)/init\\.php", "GET",
         "init request: installsend, os, version, bundle, lang -> the init record (content "
         "init.json)",
         kJson, InitRecord, "{\"apply\":\"0\",\"attribution\":\"0\",\"jisha_webview\""},
        {"qorads", "/app/qorads\\.php", "GET",
         "in-house ad page: appid, version, os -> the maker's games as JSON cards (content "
         "qorads.json)",
         kJson, InHouseAdPage, "{\"games\": [{\"title\": \"broken"},
        {"settings", ".*/init_and\\.php", "GET",
         "settings XML and server probe: version -> XML (content settings.xml)", kXml, SettingsXml,
         "<settings><adenable>adon</adenable><game><actadrate>30</game></settings"},
        {"applilog", ".*/api/escape/appli_log\\.php", "POST",
         "app log: form hash, os, aid, clearstage -> OK", kText, Acknowledge, kPhpError},
        {"adcheck", ".*/json/adcheck\\.php", "GET",
         "ad configuration version: version, os -> a decimal integer (content adcheck.txt)", kText,
         AdConfigVersion, "version=one"},
        {"jsoncheck", ".*/json/jsoncheck\\.php", "GET",
         "ad configuration file list: version, os -> names separated by commas (content "
         "jsoncheck.txt)",
         kText, AdConfigList, kPhpError},
        {"json", ".*/json/([^/]+)\\.json", "GET",
         "ad configuration file NAME.json (content json/NAME.json)", kJson, AdConfigFile,
         "{\"topbanners\":[{\"calltag\":"},
        {"share", ".*/share/str\\.php", "POST",
         "share texts: form type, com -> the text to post (content share.txt)", kText, ShareText,
         "\xff\xfe share text that is not UTF-8 \x80\x81"},
        {"questionnaire", ".*questionnaire\\.txt", "GET",
         "questionnaire definition (content questionnaire.txt)", kText, Questionnaire,
         "タイトル/A broken questionnaire\nアンケート/オン\nチェックボックス/A question without "
         "answers\nラスト/The end\n"},
        {"answer", ".*/answer\\.php", "POST",
         "questionnaire answers: form answer -> OK (the decoded text is kept: GET /_dev/answers)",
         kText, Acknowledge, kPhpError},
        {"privacy", ".*/privacy\\.html", "GET",
         "the app's privacy policy page, opened from the title (content privacy.html)", kHtml,
         PrivacyPolicy, "<html><head><title>"},
        {"counter", ".*/counter\\.php", "GET",
         "counter report (address set in the scene): mode, key, count -> OK", kText, Acknowledge,
         kPhpError},
        {"member", ".*/member_check\\.php", "POST",
         "member check (address set in the scene): form d, or myHash and os -> OK", kText,
         Acknowledge, kPhpError},
    };
    return table;
}

// Compares text, not pointers, and is case-sensitive. Returns null for a name outside the table;
// that includes "all", which has a meaning in FaultTable but no row here.
const Endpoint* FindEndpoint(const std::string& name) {
    for (const auto& e : Endpoints())
        if (name == e.name) return &e;
    return nullptr;
}

}  // namespace devserver
