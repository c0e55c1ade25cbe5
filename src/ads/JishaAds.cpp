/*
 * Reduces the fate of the in-house page to one flag, is_Check_load, which this class raises and
 * does not lower again. Start() either raises it at once or creates the view and leaves the rest
 * to check(), which polls the view's is_load_Complete. The view resets the jishaadsview pointer
 * here from its own OnDestroy(), and check() depends on that to notice a page that is gone.
 */
#include "ads/JishaAds.h"

#include "ads/JishaAdsView.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Prefab.h"
#include "platform/services/DeviceInfo.h"

namespace ads {

using platform::Log;

ESCAPE_REGISTER_COMPONENT(JishaAds, platform::Component) {}

void JishaAds::Awake() {
    if (!CheckInstance()) return;
    game_object()->DontDestroyOnLoad();
}

void JishaAds::Start() {
    Log::Info("JishaAdsJishaAdsJishaAds");
    if (!platform::DeviceInfo::HasNetwork()) {
        is_Check_load = true;
        return;
    }
    Log::Info("自社広告を出す");
    platform::GameObject* parent = GetEngine().Find(UI_PARENT);
    if (!parent)
        Log::Warn(std::string("JishaAds: no ") + UI_PARENT + "; the page goes to the scene root");
    platform::GameObject* view = platform::Prefab::Create(VIEW_NAME, parent);
    if (!view || !view->GetComponent<JishaAdsView>()) {
        is_Check_load = true;  // no page: start-up must not wait for one
        if (view) platform::GameObject::Destroy(view);
        return;
    }
    view->SetLocalPosition({-39, 0, 0});
    Log::Info("seisei");
    jishaadsview = view->GetComponent<JishaAdsView>();
    StartRoutine(check(), "check");
}

platform::Routine JishaAds::check() {
    while (true) {
        // Read again on each round, because the pointer can be reset during the wait below; a copy
        // kept across the co_await could dangle.
        if (!jishaadsview) {
            // The page went with its scene before it reported.
            Log::Warn("webload チェック: the page is gone");
            is_Check_load = true;
            co_return;
        }
        if (jishaadsview->is_load_Complete) {
            Log::Info("webload チェック load完了");
            is_Check_load = true;
            co_return;
        }
        Log::Info("webload チェック load未完了 再度チェックします");
        // Giving up control here lets the engine run the frames in which the page loads; a loop
        // without it would never end.
        co_await platform::WaitSeconds(0.1);
    }
}

}  // namespace ads
