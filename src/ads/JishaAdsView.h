// The in-house ad page: the ready-made object "JishaAdsView" holds it. When it starts it loads
// the maker's page into the web view of `webobject`, framed by that object's widget, and shows
// it, the games the page lists as cards (InHouseCards.h); `is_load_Complete` is set once the page
// finished loading or failed. The close button (the UIButton of the child "bg/Button", disabled in
// the ready-made object) is enabled after TimeoutSec, so the page cannot be closed during its first
// second; it calls WebViewClose.
#pragma once

#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Reflection.h"

namespace platform {
class WebView;
}

namespace ads {

class JishaAdsView : public platform::Component {
    ESCAPE_COMPONENT(JishaAdsView)
public:
    platform::GameObject* webobject = nullptr;  // holds the web view and its frame widget
    platform::WebView* jishaadsview = nullptr;  // taken from webobject when the view starts
    bool is_load_Complete = false;
    bool isadtime = false;
    float addTime = 0;
    float TimeoutSec = 1;

    // "https://" + DOMAIN + "/app/qorads.php?appid=" + BUNDLE + "&version=" + VERSION +
    // "&os=Android", from the app's settings.
    static std::string PageUrl();

    void Show();
    void Stop();
    void WebViewClose();

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    int finished_id_ = 0;
    int error_id_ = 0;
};

}  // namespace ads
