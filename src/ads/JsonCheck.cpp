/*
 * Fetches a comma-separated list of names and keeps it in static storage shared by all users of
 * Data(). IRequestWWW() sorts the answer by transport error, status, size and content, and calls
 * StringShaping() once all of these have passed. Since the list is replaced only at that last
 * step, a reader never finds it emptied by a failed request.
 */
#include "ads/JsonCheck.h"

#include "ads/AdDataUtility.h"
#include "platform/core/Config.h"
#include "platform/core/Log.h"
#include "platform/core/StringUtil.h"
#include "platform/services/WebClient.h"

namespace ads {

using platform::Log;

std::string JsonCheck::Url() {
    return AdDataUtility::ServerJsonRoot() + "jsoncheck.php?version=100&os=android";
}

platform::Routine JsonCheck::IRequestWWW() {
    // Cleared at the start, so false means success only after the routine has ended.
    IsError = false;
    const std::string url = Url();
    auto r = platform::WebClient::App().Get(url);
    co_await platform::WebClient::Finished(r);
    const std::string code = std::to_string(r->StatusCode());
    // A status of 400 or more is left to the last branch even when an error text is present. An
    // error with status 200 is caught here, so its body is not used.
    if (!r->Error().empty() && r->StatusCode() < 400) {
        Log::Warn(url + " " + code + " " + r->Error());
        IsError = true;
    } else if (r->StatusCode() == 200) {
        std::string_view body = r->Text();
        if (body.empty()) {
            IsError = true;
            Log::Error(url + ": File To Empty!!");
        } else if (body.size() > AdDataUtility::MaxAnswerBytes()) {
            IsError = true;
            Log::Error(url + ": answer larger than " +
                       std::to_string(AdDataUtility::MaxAnswerBytes()) + " bytes");
        } else {
            Log::Info("CheckAds: " + std::string(body));
            // A server error page or anything else that is not a list of names must not become
            // file names: the names stay as they were and the packed list serves.
            bool names_only = true;
            // One bad piece rejects the whole answer, but empty pieces pass: "a,,b" is accepted
            // and later stored as "a" and "b".
            for (const auto& piece : platform::Split(body, ','))
                if (!piece.empty() && !AdDataUtility::IsPlainName(piece)) names_only = false;
            if (names_only) {
                StringShaping(body);
            } else {
                IsError = true;
                Log::Error(url + ": the answer is not a list of file names");
            }
        }
    } else {
        IsError = true;
        Log::Error(url + "----->" + code);
    }
}

// Does not check the names itself, so untrusted text must first pass the test in IRequestWWW().
void JsonCheck::StringShaping(std::string_view value) {
    jsonreads.clear();
    for (auto& piece : platform::Split(value, ',')) {
        if (piece.empty()) continue;
        Log::Info("JsonCheck Ads: " + piece);
        jsonreads.push_back(std::move(piece));
    }
}

}  // namespace ads
