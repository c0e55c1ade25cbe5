// The endpoint table of the maker's servers as the development server answers it. One server stands
// for every root: the app server (DOMAIN), the primary and the fallback escape-game server; so each
// path is matched with any prefix the settings put in front of it (the game folder, a folder of its
// own), and the init request with any APPNAME.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "ContentStore.h"

namespace devserver {

struct Answer {
    int status = 200;
    std::string content_type;
    std::string body;
};

// What an endpoint's answer may look at: the decoded query and form fields, the groups of its
// path pattern, and the content folder.
struct EndpointRequest {
    std::vector<std::string> captures;  // the path pattern's groups
    std::map<std::string, std::string> query;
    std::map<std::string, std::string> form;
    const ContentStore& content;

    // The form field, else the query parameter, else `fallback`.
    std::string Param(const std::string& key, const std::string& fallback = "") const;
};

struct Endpoint {
    const char* name;     // used in records and by the control endpoint ("init", "settings", ...)
    const char* pattern;  // ECMAScript regex, matched against the whole decoded path
    const char* methods;  // "GET", "POST" or "GET,POST": what the game sends; both are answered
    const char* summary;
    const char* content_type;  // of its answers, the malformed body included
    Answer (*answer)(const EndpointRequest&);
    // The body of the "malformed" fault: a 200 answer in a shape the game's parser cannot use.
    const char* malformed_body;
};

const std::vector<Endpoint>& Endpoints();
const Endpoint* FindEndpoint(const std::string& name);

}  // namespace devserver
