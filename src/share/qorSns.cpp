/*
 * Reads the address from the settings at each press and passes it to Review::OpenPage, which logs
 * and opens nothing when the setting is empty.
 */
#include "share/qorSns.h"

#include "platform/core/Config.h"
#include "share/Review.h"
#include "share/Social.h"

namespace share {

ESCAPE_REGISTER_COMPONENT(qorSns, platform::Component) {
    type.Method("twitter_open", &qorSns::twitter_open);
    type.Method("line_open", &qorSns::line_open);
}

void qorSns::twitter_open() {
    Review::OpenPage(platform::Config::App().Get(Social::TWITTER_URL), "maker's social");
}

void qorSns::line_open() {
    Review::OpenPage(platform::Config::App().Get(Social::LINE_URL), "maker's messenger");
}

}  // namespace share
