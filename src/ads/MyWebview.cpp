/*
 * Connects a web view set in the scene to an address and answers its notifications. Start() adds
 * four listeners and stores their ids, which OnDestroy() uses to take them off again.
 * CreateWebview() loads whatever url holds at the time of the call, so the address has to be set
 * first.
 */
#include "ads/MyWebview.h"

#include "platform/core/Log.h"
#include "platform/services/WebView.h"

namespace ads {

ESCAPE_REGISTER_COMPONENT(MyWebview, platform::Component) {
    type.Field("webview", &MyWebview::webview);
    type.Field("url", &MyWebview::url);
    type.Method("CreateWebview", &MyWebview::CreateWebview);
}

void MyWebview::Start() {
    if (!webview) return;
    ids_[0] = webview->OnPageStarted.Add([](platform::WebView&, const std::string&) {});
    ids_[1] = webview->OnPageFinished.Add([](platform::WebView&, int, const std::string&) {});
    ids_[2] = webview->OnPageErrorReceived.Add([](platform::WebView&, int, const std::string&) {});
    ids_[3] = webview->OnShouldClose.Add([](platform::WebView&, bool& close) { close = true; });
}

void MyWebview::CreateWebview() {
    if (!webview) {
        platform::Log::Warn("webview === none");
        return;
    }
    webview->Load(url);
    platform::Log::Info("webview === " + webview->game_object()->Name());
}

void MyWebview::OnDestroy() {
    if (!webview) return;
    // The index of each id must match the event it was stored for in Start(); a web view assigned
    // after Start() has no listeners and its ids are still 0.
    webview->OnPageStarted.Remove(ids_[0]);
    webview->OnPageFinished.Remove(ids_[1]);
    webview->OnPageErrorReceived.Remove(ids_[2]);
    webview->OnShouldClose.Remove(ids_[3]);
}

}  // namespace ads
