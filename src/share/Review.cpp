/*
 * Opens the store page, the social page and the problem-report mail. Start copies the addresses
 * from the settings, the Pre methods give the scene argument-free entry points, and ReviewAction
 * picks the target by menu name. The static openers do the checking and logging, and need no
 * Review object.
 */
#include "share/Review.h"

#include <cctype>

#include "platform/core/Config.h"
#include "platform/core/Log.h"
#include "platform/core/MailAddress.h"
#include "platform/scene/ReplayFiles.h"
#include "platform/services/WebClient.h"
#include "platform/services/WebView.h"
#include "storage/Prefs.h"

namespace share {

using platform::Config;
using platform::Log;
using storage::PrefKeys;
using storage::Prefs;

ESCAPE_REGISTER_COMPONENT(Review, platform::Component) {
    type.Method("PreReview", &Review::PreReview);
    type.Method("PrePelto", &Review::PrePelto);
    type.Method("PreReport", &Review::PreReport);
    type.Method("PreTwitter", &Review::PreTwitter);
    type.Method("ReviewAction", &Review::ReviewAction);
}

std::string Review::ReportSubject() {
    // Only the title needs escaping; the version tag is plain letters, digits and an underscore.
    return platform::WebClient::Escape(REPORT_TITLE) + REPORT_VERSION;
}

std::string Review::ReportMailto(const std::string& address) {
    // The body text is appended as it comes, so ReportBody has to bring its own separator.
    return "mailto:" + address + "?subject=" + ReportSubject() +
           platform::ReplayFileWriter::ReportBody();
}

bool Review::OpenReport(const std::string& address) {
    // The address goes into the mailto text unescaped, so it is checked before anything is built
    // from it.
    if (!platform::IsPlainMailAddress(address)) {
        Log::Warn("Review: the support address '" + address +
                  "' is not a plain mail address (MAIL_ADDRESS); no report is opened");
        return false;
    }
    const std::string mailto = ReportMailto(address);
    if (platform::WebView::OpenMailComposer(mailto)) return true;
    Log::Warn("Review: the problem report '" + mailto + "' could not be opened");
    return false;
}

bool Review::OpenPage(const std::string& url, const char* what) {
    // An unset address is logged as information, while a page that fails to open is a warning. The
    // `what` text is used only in these messages.
    if (url.empty()) {
        Log::Info(std::string("Review: no address for the ") + what + " page; nothing opened");
        return false;
    }
    if (platform::WebView::OpenInBrowser(url)) return true;
    Log::Warn(std::string("Review: the ") + what + " page '" + url + "' could not be opened");
    return false;
}

void Review::Start() {
    const Config& config = Config::App();
    twitter_url = config.Get(TWITTER_URL);
    review_url = config.Get(STORE_URL);
    // Both buttons lead to the store page; they differ only in the flag ReviewAction sets.
    pelto_url = review_url;
    email = config.Get(MAIL_ADDRESS);
    subject = ReportSubject();
}

void Review::PreReview() {
    ReviewAction("Review");
}
void Review::PrePelto() {
    ReviewAction("Pelto");
}
void Review::PreReport() {
    ReviewAction("Report");
}
void Review::PreTwitter() {
    ReviewAction("Twitter");
}

void Review::ReviewAction(const std::string& menu) {
    if (menu == "Review") {
        // The flag is stored before the page is tried, so it stays set even when nothing opens.
        if (Prefs::Get(PrefKeys::REVIEW_FIN) != 1) Prefs::Set(PrefKeys::REVIEW_FIN, 1);
        OpenPage(review_url, "store");
    } else if (menu == "Pelto") {
        OpenPage(review_url, "store");
    } else if (menu == "Report") {
        OpenReport(email);
    } else if (menu == "Twitter") {
        OpenPage(twitter_url, "maker's social");
    }
}

}  // namespace share
