/*
 * Drives the ad data test screen from a single routine that Start launches. Run awaits the
 * settings download, then starts the refresh as a separate routine and follows it frame by frame
 * through the static fields of AdDataUtility.
 */
#include "app/AdTest.h"

#include <cstdio>

#include "ads/AdDataUtility.h"
#include "net/LoadXmlUtility.h"
#include "platform/scene/UILabel.h"

namespace app {

ESCAPE_REGISTER_COMPONENT(AdTest, platform::Component) {
    type.Field("rate", &AdTest::rate);
    type.Field("progressbar", &AdTest::progressbar);
}

void AdTest::Start() {
    StartRoutine(Run(), "AdTest");
}

void AdTest::Show(const char* text) {
    if (rate) rate->SetText(text);
}

platform::Routine AdTest::Run() {
    Show("Load XML...");
    co_await net::LoadXmlUtility::ILoad();
    Show("Load XML Finish");
    co_await platform::NextFrame();
    // A refresh that ended before (in this run) must not count as this one.
    ads::AdDataUtility::IsDone = false;
    // Started rather than awaited, so that this routine stays free to redraw the progress while
    // the refresh runs.
    StartRoutine(ads::AdDataUtility::IDataDeserialize(1), "IDataDeserialize");
    while (!ads::AdDataUtility::IsDone) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f%%", ads::AdDataUtility::ProgressRate());
        Show(text);
        if (progressbar) {
            platform::Vec3 s = progressbar->LocalScale();
            // Only x follows the progress; y and z keep the bar's own scale.
            progressbar->SetLocalScale({ads::AdDataUtility::Progress, s.y, s.z});
        }
        co_await platform::NextFrame();
    }
    co_await platform::NextFrame();
    Show("Completed!");
}

}  // namespace app
