// The title screen's controller: the background for the ending reached, the title show (jingle,
// framed title, button frames), then the buttons and the title music for that ending. Its
// start replaces the stage start: no toolbars, ads or hints here.
#pragma once

#include <string>
#include <vector>

#include "game/framework/GameManager.h"

namespace platform {
class TweenAlpha;
}

namespace app {

class ServerCheck;

class TitleManager : public game::GameManager {
    ESCAPE_COMPONENT(TitleManager)
public:
    ServerCheck* server_check = nullptr;
    ESCAPE_FIELD(platform::GameObject*, actpackage);
    ESCAPE_FIELD(platform::GameObject*, btn_report);
    ESCAPE_FIELD(platform::GameObject*, btn_policy);
    ESCAPE_FIELD(platform::GameObject*,
                 btn_questionnaire);        // shown by the questionnaire when ready
    ESCAPE_FIELD(std::string, policy_url);  // the setting "PRIVASY_URL" unless the scene gives one
    ESCAPE_FIELD(platform::TweenAlpha*, title_frame);
    ESCAPE_FIELD(platform::TweenAlpha*, btn_frame_a);
    ESCAPE_FIELD(platform::TweenAlpha*, btn_frame_b);
    ESCAPE_FIELD(platform::GameObject*, btn_start);
    ESCAPE_FIELD(platform::GameObject*, btn_select);
    ESCAPE_FIELD(platform::GameObject*, btn_continue);  // shown while a stage is kept in progress
    ESCAPE_FIELD(std::vector<platform::GameObject*>, title_bases);  // default, after ending 1, 2, 3

    // The background index for the stored "ending_flg" and "ending".
    static int TitleBaseIndex(const std::string& ending_flg, int ending);
    // The title music for the stored "ending"; empty for none.
    static std::string TitleMusic(int ending);

    void StageAwake() override;
    platform::Routine StageStart() override;
    void StageUpdate() override;

    void BootEvent();
    void ActAdsEvent();
    void ActPackageClose();
    void OnActPackageLoad(bool issucces, const std::string& message);
    void BtnPolicy();
    void BtnReport();
    // Goes into the stage kept in progress, which then continues from its last action.
    void BtnContinue();
    void CheckDevice();
    ServerCheck* GetServerCheck() const;
    platform::Routine ShowTitle();
};

}  // namespace app
