// Share buttons and social links. A share button asks the maker's server for a ready-made text
// (a form POST of "type" and "com" to the server base address + "share/str.php") and opens the
// social network's post page with it: the page is a setting whose "{0}" takes the text,
// percent-encoded, so whatever the server answers stays the post's text and nothing else of the
// address. A failed request is logged and nothing opens; the button can be pressed again.
#pragma once

#include <span>
#include <string>
#include <utility>

#include "platform/core/Routine.h"
#include "platform/scene/Component.h"
#include "platform/scene/Reflection.h"

namespace share {

enum class SNSType { Twitter = 0, LINE = 1, LINE_FRIENDS = 2, FaceBook = 3, All = 4 };
std::span<const std::pair<SNSType, const char*>> EnumNames(SNSType);

class Social : public platform::Component {
    ESCAPE_COMPONENT(Social)
public:
    // The post pages, each with one "{0}" for the text.
    static constexpr const char* TWITTER_TARGET = "share.twitter_url";
    static constexpr const char* LINE_TARGET = "share.line_url";
    // The maker's own pages (settings of the same names as the app's).
    static constexpr const char* TWITTER_URL = "TWITTER_URL";
    static constexpr const char* LINE_URL = "LINE_URL";
    static constexpr const char* SHARE_PATH = "share/str.php";

    SNSType type = SNSType::Twitter;
    int field = 0;  // the share-text number asked for

    // The post page of a share type; empty for the types without one.
    static std::string URL(SNSType type);
    static std::string ShareAddress();
    // `target` with every "{0}" replaced by `text` percent-encoded.
    static std::string PostAddress(const std::string& target, const std::string& text);

    void OnSNS();
    void Twitter();
    void LINE();
    void LINEFriends();
    void FaceBook();
    void Twitter(int _field);
    void LINE(int _field);
    void Share();
    void SuccessFull(const std::string& download_text);

    platform::Routine IGetText(std::string downloadurl, int _field, std::string _type);
    platform::Routine IShareText();
};

}  // namespace share
