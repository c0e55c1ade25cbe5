#include "ads/AdManager.h"

#include "ads/AdBanner.h"
#include "ads/AdSettings.h"
#include "ads/Analytics.h"
#include "ads/VideoAds.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/services/AdNetwork.h"

namespace ads {

using platform::AdNetwork;

ESCAPE_REGISTER_COMPONENT(AdManager, platform::Component) {}

AdManager::~AdManager() {
    RemoveListener();
}

void AdManager::Awake() {
    if (!CheckInstance()) return;
    alive_ = std::make_shared<char>();
    alive_token_ = alive_;
    platform::Scene* scene = game_object()->GetScene();
    std::string scene_name = scene ? scene->Name() : GetEngine().ActiveSceneName();
    if (start_up && scene_name == FIRST_SCENE)
        start_up(*this);
    else
        AdsInit();
}

void AdManager::OnDestroy() {
    RemoveListener();
    alive_.reset();
}

void AdManager::RemoveListener() {
    if (init_listener_ && AdNetwork::Exists())
        AdNetwork::Instance()->RemoveListener(init_listener_);
    init_listener_ = 0;
}

void AdManager::AdsInit() {
    AdNetwork* net = AdNetwork::Instance();
    net->SetSdkKey(AdSettings::MEDIATION_SDK_KEY());
    // Registered before initialising: the service may report back at once, from its thread.
    platform::Engine* engine = &GetEngine();
    std::weak_ptr<char> alive = alive_token_;
    // Components are created on the main thread only.
    auto take_components = [this, engine, alive] {
        engine->MainQueue().Post([this, alive] {
            if (!alive.lock()) return;
            adbanner = AdBanner::Instance();
            videoads = VideoAds::Instance();
        });
    };
    if (!init_listener_) init_listener_ = net->AddInitializedListener(take_components);
    net->Initialize();
    // A service brought up before this manager existed reports nothing more.
    if (net->IsInitialized()) take_components();
    analytics = Analytics::Instance();
}

}  // namespace ads
