// The banner at the bottom centre and the medium rectangle at the top centre, shown through the
// ad-mediation service. A persistent singleton: AdBanner::Instance() creates it on first use.
#pragma once

#include <string>

#include "ads/AdEvent.h"
#include "ads/AdResults.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Singleton.h"

namespace ads {

class AdBanner : public platform::Singleton<AdBanner> {
    ESCAPE_COMPONENT(AdBanner)
public:
    std::string bannerAdUnitId;
    std::string mrec_bannerAdUnitId;
    BANNER_RESULT isBannerComplete = BANNER_RESULT::STOP;
    RECT_BANNER_RESULT isRectBannerComplete = RECT_BANNER_RESULT::STOP;
    AdEvent<BANNER_RESULT> onBannerHandler;
    AdEvent<RECT_BANNER_RESULT> onRectBannerHandler;

    void Awake() override;
    void Start() override;

    // Shown unless the app's APPLY_CHECK is set; hiding always hides.
    void BannerShow();
    void BannerHide();
    void RectBannerShow();
    void RectBannerHide();

    void BannerAdsInit();
    void BannerInit();
    void RectBannerInit();
    void dispatchBannerEvent();
    void dispatchRectBannerEvent();
    void BannerDisp() {}
    void DestroyBanner() {}
    void DestroyRectBanner() {}
};

}  // namespace ads
