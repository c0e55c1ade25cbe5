/*
 * Takes one web page from loading to closing and reports the end of the load through
 * is_load_Complete, which JishaAds::check() polls. Start() attaches two listeners to the web view
 * and keeps their ids for removal. Update() counts time on its own, so the close button is enabled
 * even when the page never answers. WebViewClose() stops and hides the page, while OnDestroy()
 * cuts the links other objects still have to it.
 */
#include "ads/JishaAdsView.h"

#include "ads/InHouseCards.h"
#include "ads/JishaAds.h"
#include "platform/core/Config.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/UIButton.h"
#include "platform/scene/UIWidget.h"
#include "platform/services/WebClient.h"
#include "platform/services/WebView.h"

namespace ads {

using platform::Log;

ESCAPE_REGISTER_COMPONENT(JishaAdsView, platform::Component) {
    type.Field("webobject", &JishaAdsView::webobject);
    type.Field("TimeoutSec", &JishaAdsView::TimeoutSec);
    type.Method("Show", &JishaAdsView::Show);
    type.Method("Stop", &JishaAdsView::Stop);
    type.Method("WebViewClose", &JishaAdsView::WebViewClose);
}

std::string JishaAdsView::PageUrl() {
    auto& config = platform::Config::App();
    using platform::WebClient;
    // The two values are escaped so that a character such as "&" inside one cannot start another
    // parameter. DOMAIN is the host part and goes in as it is.
    return "https://" + config.Get("DOMAIN") +
           "/app/qorads.php?appid=" + WebClient::Escape(config.Get("BUNDLE")) +
           "&version=" + WebClient::Escape(config.Get("VERSION", "1.0.0")) + "&os=" + "Android";
}

void JishaAdsView::Start() {
    is_load_Complete = false;
    Log::Info("JishaAdsViewロード");
    jishaadsview = webobject ? webobject->GetComponent<platform::WebView>() : nullptr;
    if (!jishaadsview) {
        // Without its web view the page step can only be over.
        Log::Error("JishaAdsView: webobject holds no WebView");
        is_load_Complete = true;
        return;
    }
    // The frame is optional: without a UIWidget on webobject the web view keeps the frame it has.
    if (auto* frame = webobject->GetComponent<platform::UIWidget>()) jishaadsview->SetFrame(*frame);
    jishaadsview->Load(PageUrl());
    finished_id_ =
        jishaadsview->OnPageFinished.Add([this](platform::WebView& view, int, const std::string&) {
            Log::Info("HTMLロード正常終了");
            // The maker's games as cards; a page of another kind keeps its title and address.
            if (auto page = InHouseCards::Parse(view.Body(), &InHouseCards::SpriteExists))
                view.ShowCards(page->heading, std::move(page->cards));
            else
                Log::Warn("JishaAdsView: the page holds no games to show");
            // The first finished page alone is turned into cards, since the listener removes
            // itself here. The zeroed id marks it as removed by the time OnDestroy() runs.
            view.OnPageFinished.Remove(finished_id_);
            finished_id_ = 0;
            is_load_Complete = true;
        });
    error_id_ = jishaadsview->OnPageErrorReceived.Add(
        [this](platform::WebView&, int code, const std::string&) {
            Log::Warn(std::to_string(code));
            Log::Warn("インターネット接続がない" + std::to_string(code));
            // A failed load counts as complete too, otherwise check() would go on polling a page
            // that cannot arrive.
            is_load_Complete = true;
        });
    jishaadsview->open_links_externally = true;
    jishaadsview->Show(false, 0.4f);
}

void JishaAdsView::Update() {
    if (isadtime) return;
    addTime += static_cast<float>(GetEngine().Time().delta);
    // With TimeoutSec 1 and frames of 0.25 s, addTime is 0.75 after the third frame and returns
    // here; the fourth makes it 1.0 and goes on.
    if (addTime < TimeoutSec) return;
    // Set before the lookup, so the search runs once even if the button is not found.
    isadtime = true;
    platform::GameObject* button = game_object()->FindPath("bg/Button");
    if (auto* b = button ? button->GetComponent<platform::UIButton>() : nullptr)
        b->is_enabled = true;
    Log::Info("webview　クローズボタン有効化します。");
}

void JishaAdsView::Show() {
    if (jishaadsview) jishaadsview->Show(false, 0.4f);
}

void JishaAdsView::Stop() {
    if (jishaadsview) jishaadsview->Stop();
}

void JishaAdsView::WebViewClose() {
    Stop();
    // The object is only deactivated, so the pointer JishaAds holds to this view stays valid until
    // OnDestroy().
    game_object()->SetActive(false);
}

void JishaAdsView::OnDestroy() {
    // The page goes with its scene; the persistent in-house ad component must not keep it.
    if (JishaAds::Exists() && JishaAds::Instance()->jishaadsview == this)
        JishaAds::Instance()->jishaadsview = nullptr;
    if (jishaadsview) {
        jishaadsview->OnPageFinished.Remove(finished_id_);
        jishaadsview->OnPageErrorReceived.Remove(error_id_);
    }
}

}  // namespace ads
