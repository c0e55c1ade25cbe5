// A plain web view for an address set from code: setUrl() then CreateWebview(). The page may
// always close (its should-close answer is true); its other notifications are not used.
#pragma once

#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Reflection.h"

namespace platform {
class WebView;
}

namespace ads {

class MyWebview : public platform::Component {
    ESCAPE_COMPONENT(MyWebview)
public:
    platform::WebView* webview = nullptr;  // set in the scene
    std::string url;

    void setUrl(std::string _url) { url = std::move(_url); }
    // Loads `url` into the web view.
    void CreateWebview();
    void serRectTransform(const platform::GameObject* /*_myrect*/) {}

    void Start() override;
    void OnDestroy() override;

private:
    int ids_[4] = {0, 0, 0, 0};
};

}  // namespace ads
