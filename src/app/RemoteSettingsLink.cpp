/*
 * Hands each loaded settings document to the ad table through a reader that looks up one path at a
 * time and translates the net layer's result into the ad layer's own.
 */
#include "app/RemoteSettingsLink.h"

#include "ads/ActDataUtility.h"
#include "net/LoadXmlUtility.h"

namespace app {

void LinkRemoteSettings() {
    static bool linked = false;
    if (linked) return;
    linked = true;
    net::LoadXmlUtility::AddOnLoaded([](const net::RemoteSettings& settings) {
        using Value = ads::ActDataUtility::RemoteValue;
        // The reader holds settings by reference, so it must not be kept beyond this callback.
        ads::ActDataUtility::ApplyRemote([&settings](const std::string& path, std::string& text) {
            switch (settings.Read(path, text)) {
                case net::RemoteSettings::Lookup::Found:
                    return Value::Found;
                case net::RemoteSettings::Lookup::Missing:
                    return Value::Missing;
                case net::RemoteSettings::Lookup::Unreadable:
                    break;
            }
            return Value::Unreadable;
        });
    });
}

}  // namespace app
