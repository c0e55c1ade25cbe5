/*
 * Handles two kinds of social button. The argument-free methods open a page from the settings,
 * while Twitter(int) and LINE(int) post a form, wait for the server's text and hand it to
 * SuccessFull, which opens the post page. The `type` field links the steps: it steers OnSNS and
 * later tells SuccessFull which post page to use. Share and the All type send a request too, but
 * only log its answer.
 */
#include "share/Social.h"

#include <memory>

#include "net/ServerExamination.h"
#include "platform/core/Config.h"
#include "platform/core/Log.h"
#include "platform/core/StringUtil.h"
#include "platform/scene/Engine.h"
#include "platform/services/AudioKit.h"
#include "platform/services/WebClient.h"
#include "share/Review.h"

namespace share {

using platform::Config;
using platform::Log;
using platform::Routine;
using platform::WebClient;

// The argument only selects the overload, and the static table keeps the returned span valid.
std::span<const std::pair<SNSType, const char*>> EnumNames(SNSType) {
    static constexpr std::pair<SNSType, const char*> names[] = {
        {SNSType::Twitter, "Twitter"},
        {SNSType::LINE, "LINE"},
        {SNSType::LINE_FRIENDS, "LINE_FRIENDS"},
        {SNSType::FaceBook, "FaceBook"},
        {SNSType::All, "All"}};
    return names;
}

ESCAPE_REGISTER_COMPONENT(Social, platform::Component) {
    type.Field("type", &Social::type);
    type.Field("field", &Social::field);
    type.Method("OnSNS", &Social::OnSNS);
    // Twitter and LINE are overloaded, so the cast picks the version that takes a number; OnSNS
    // calls the one without.
    type.Method("Twitter", static_cast<void (Social::*)(int)>(&Social::Twitter));
    type.Method("LINE", static_cast<void (Social::*)(int)>(&Social::LINE));
    type.Method("LINEFriends", &Social::LINEFriends);
    type.Method("FaceBook", &Social::FaceBook);
    type.Method("Share", &Social::Share);
}

std::string Social::URL(SNSType type) {
    switch (type) {
        case SNSType::Twitter:
            return Config::App().Get(TWITTER_TARGET);
        case SNSType::LINE:
            return Config::App().Get(LINE_TARGET);
        default:
            return {};
    }
}

std::string Social::ShareAddress() {
    // No slash is added between the parts, so the base address has to end with one.
    return net::ServerExamination::BaseURL() + SHARE_PATH;
}

std::string Social::PostAddress(const std::string& target, const std::string& text) {
    // With the target "post?text={0}" and the text "a&b" the result is "post?text=a%26b", so the
    // "&" cannot start a new parameter.
    return platform::ReplaceAll(target, "{0}", WebClient::Escape(text));
}

void Social::OnSNS() {
    GetEngine().Audio().Play("btn");
    switch (type) {
        case SNSType::Twitter:
            Twitter();
            break;
        case SNSType::LINE:
            LINE();
            break;
        case SNSType::LINE_FRIENDS:
            LINEFriends();
            break;
        case SNSType::FaceBook:
            FaceBook();
            break;
        case SNSType::All:
            StartRoutine(IShareText(), "IShareText");
            break;
    }
}

void Social::Twitter() {
    Review::OpenPage(Config::App().Get(TWITTER_URL), "maker's social");
}

void Social::LINE() {
    Review::OpenPage(Config::App().Get(LINE_URL), "maker's messenger");
}

void Social::LINEFriends() {
    LINE();
}

void Social::FaceBook() {
    const std::string target = URL(SNSType::FaceBook);
    if (!target.empty()) Review::OpenPage(target, "post");
}

void Social::Twitter(int _field) {
    // Stored before the request starts, because SuccessFull chooses the post page by this field
    // and not by the "type" sent to the server.
    type = SNSType::Twitter;
    StartRoutine(IGetText(ShareAddress(), _field, "twitter"), "IGetText");
}

void Social::LINE(int _field) {
    type = SNSType::LINE;
    StartRoutine(IGetText(ShareAddress(), _field, "line"), "IGetText");
}

void Social::Share() {
    StartRoutine(IShareText(), "IShareText");
}

void Social::SuccessFull(const std::string& download_text) {
    // Only these two types have a post page in URL.
    if (type != SNSType::Twitter && type != SNSType::LINE) {
        Log::Info("Social: no post page for this share type; nothing opened");
        return;
    }
    const std::string target = URL(type);
    if (target.empty()) {
        Log::Info("Social: no post page is set; nothing opened");
        return;
    }
    Review::OpenPage(PostAddress(target, download_text), "post");
}

// The strings are taken by value, so the routine owns them across the wait; references could
// outlive the caller's temporaries. Twitter(3), for example, sends type=twitter and com=3.
Routine Social::IGetText(std::string downloadurl, int _field, std::string _type) {
    platform::WebForm form{{"type", _type}, {"com", std::to_string(_field)}};
    std::shared_ptr<platform::WebRequest> www = WebClient::App().PostForm(downloadurl, form);
    co_await WebClient::Finished(www);
    // Text is used only after a successful request; a failure ends the routine, and a new press
    // starts a fresh one.
    if (!www->Succeeded()) {
        Log::Warn("Social: the share text did not come: " + www->Error());
        co_return;
    }
    SuccessFull(std::string(www->Text()));
}

Routine Social::IShareText() {
    // Sends the `field` member and no "type", unlike IGetText.
    platform::WebForm form{{"com", std::to_string(field)}};
    std::shared_ptr<platform::WebRequest> www = WebClient::App().PostForm(ShareAddress(), form);
    co_await WebClient::Finished(www);
    if (!www->Succeeded()) {
        Log::Warn("Social: the share request failed: " + www->Error());
        co_return;
    }
    Log::Info(std::string(www->Text()));
    Log::Info("Share");
}

}  // namespace share
