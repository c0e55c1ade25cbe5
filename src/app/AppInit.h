// The init request: one GET to the app server for its initial data, sent when the component is
// created and repeated every 10 s, without end, until a valid record arrives. A valid record
// sets the ad-suppression flag, the two start-up switches and the stored limits, and marks the
// installation as reported ("INSTALL" = 9, so later starts send installsend=9).
#pragma once

#include <string>

#include "app/InitData.h"
#include "platform/core/Routine.h"
#include "platform/scene/Reflection.h"

namespace app {

class AppInit : public platform::Component {
    ESCAPE_COMPONENT(AppInit)
public:
    static constexpr double RETRY_SECONDS = 10;

    std::string url;  // built once at creation; every retry sends the same address
    bool isAttribution = false;
    bool is_jisha_webview = false;
    bool isComplete = false;
    int requests_sent = 0;  // requests started so far

    // The address of the init request for the stored "INSTALL" value.
    static std::string BuildUrl(int install);
    // Applies an answer body; false (after logging "データが不正") when it is unusable. Values
    // set before the failing step stay set.
    bool ApplyRecord(std::string_view body);

    void Awake() override;

private:
    platform::Routine Request();
    platform::Routine RetryLater();
};

}  // namespace app
