// The in-house ad page for the whole run (a persistent singleton). When it starts, and the
// device has a network, it creates the ready-made page "JishaAdsView" under the UI root's child
// "UI" and polls every 0.1 s until the page has loaded or failed; then `is_Check_load` is set
// for good, which the start-up sequence waits for (up to its own time-out). Without a network,
// or when the page cannot be created, the flag is set at once.
#pragma once

#include "platform/core/Routine.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Singleton.h"

namespace ads {

class JishaAdsView;

class JishaAds : public platform::Singleton<JishaAds> {
    ESCAPE_COMPONENT(JishaAds)
public:
    // Where the page goes: the child "UI" of this object, at this local position.
    static constexpr const char* UI_PARENT = "UI Root/UI";
    static constexpr const char* VIEW_NAME = "JishaAdsView";

    JishaAdsView* jishaadsview = nullptr;
    bool is_Check_load = false;

    // The load check: every 0.1 s until the page reports loaded (or is gone).
    platform::Routine check();

    void Awake() override;
    void Start() override;
};

}  // namespace ads
