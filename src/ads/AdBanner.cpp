/*
 * Creates a banner and a medium rectangle through the mediation service and shows or hides them on
 * request. Start reads the two unit ids from the settings and creates both ads; the show and hide
 * methods then address the ads by those ids, so they need Start to have run. The dispatch methods
 * hand the current result fields to whoever has subscribed.
 */
#include "ads/AdBanner.h"

#include "ads/AdSettings.h"
#include "platform/core/Log.h"
#include "platform/services/AdNetwork.h"

namespace ads {

using platform::AdNetwork;
using platform::Log;

ESCAPE_REGISTER_COMPONENT(AdBanner, platform::Component) {
    type.Method("BannerShow", &AdBanner::BannerShow);
    type.Method("BannerHide", &AdBanner::BannerHide);
    type.Method("RectBannerShow", &AdBanner::RectBannerShow);
    type.Method("RectBannerHide", &AdBanner::RectBannerHide);
}

void AdBanner::Awake() {
    // An object that CheckInstance refuses returns here and is not kept across scene loads.
    if (!CheckInstance()) return;
    game_object()->DontDestroyOnLoad();
    Log::Info("バナー初期化");
}

void AdBanner::Start() {
    bannerAdUnitId = AdSettings::MEDIATION_ANDROID_BANNER();
    mrec_bannerAdUnitId = AdSettings::MEDIATION_ANDROID_MREC();
    BannerAdsInit();
}

void AdBanner::BannerAdsInit() {
    BannerInit();
    RectBannerInit();
}

void AdBanner::BannerInit() {
    AdNetwork* net = AdNetwork::Instance();
    net->CreateBanner(bannerAdUnitId, platform::AdPosition::BottomCenter);
    net->SetBannerExtraParameter(bannerAdUnitId, "adaptive_banner", "true");
    // Hidden right after creation, so the banner waits for a BannerShow call.
    BannerHide();
}

void AdBanner::RectBannerInit() {
    Log::Info("mrec init");
    AdNetwork::Instance()->CreateMRec(mrec_bannerAdUnitId, platform::AdPosition::TopCenter);
}

void AdBanner::BannerShow() {
    Log::Info("バナー表示");
    if (!AdSettings::APPLY_CHECK) AdNetwork::Instance()->ShowBanner(bannerAdUnitId);
}

void AdBanner::BannerHide() {
    Log::Info("バナー非表示");
    AdNetwork::Instance()->HideBanner(bannerAdUnitId);
}

void AdBanner::RectBannerShow() {
    Log::Info("レクタングルバナー表示");
    if (!AdSettings::APPLY_CHECK) AdNetwork::Instance()->ShowMRec(mrec_bannerAdUnitId);
}

void AdBanner::RectBannerHide() {
    Log::Info("レクタングルバナー非表示");
    AdNetwork::Instance()->HideMRec(mrec_bannerAdUnitId);
}

void AdBanner::dispatchBannerEvent() {
    // The listeners get the result field as it stands, so it must be set before this call.
    if (!onBannerHandler.Empty()) onBannerHandler.Invoke(this, isBannerComplete);
}

void AdBanner::dispatchRectBannerEvent() {
    if (!onRectBannerHandler.Empty()) onRectBannerHandler.Invoke(this, isRectBannerComplete);
}

}  // namespace ads
