// The review prompt, the problem-report mail and the store and social links of the result
// panels. The problem report is the game's one: the title's report button opens it too
// (OpenReport). Only http and https pages and mailto addresses are ever opened, by the platform's
// browser and mail program started without a shell (platform::WebView).
#pragma once

#include <string>
#include <string_view>

#include "platform/scene/Component.h"
#include "platform/scene/Reflection.h"

namespace share {

class Review : public platform::Component {
    ESCAPE_COMPONENT(Review)
public:
    // Settings of the same names as the app's (the maker's social page, the store page, the
    // support mail address).
    static constexpr const char* TWITTER_URL = "TWITTER_URL";
    static constexpr const char* STORE_URL = "ANDROID_STORE_URL";
    static constexpr const char* MAIL_ADDRESS = "MAIL_ADDRESS";
    static constexpr const char* REPORT_TITLE = "脱出ゲーム Quillon：不具合報告";
    static constexpr const char* REPORT_VERSION = "verandroid_100";

    std::string twitter_url;
    std::string review_url;
    std::string pelto_url;
    std::string email = "None";
    std::string subject;

    // The report's subject: the title percent-encoded as UTF-8, straight followed by the version
    // tag (the support desk sorts by it).
    static std::string ReportSubject();
    // "mailto:" + address + "?subject=" + the subject, and a body naming the newest recording of
    // a run when there is one (ReplayFiles.h).
    static std::string ReportMailto(const std::string& address);
    // Opens the problem report to `address`; false (logged) when it is not a plain address or
    // no mail program could be started (platform::IsPlainMailAddress).
    static bool OpenReport(const std::string& address);
    // Opens an http or https page in the browser; false (logged) when it is empty or another
    // kind of address.
    static bool OpenPage(const std::string& url, const char* what);

    void Start() override;

    void PreReview();
    void PrePelto();
    void PreReport();
    void PreTwitter();
    void ReviewAction(const std::string& menu);
};

}  // namespace share
