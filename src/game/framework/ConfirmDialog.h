// A question put to the player over the scene, with two answers, made from the prefab
// "prefabs/Confirm.scene" at the root of the active scene. Its backdrop takes every tap outside
// its two buttons, so nothing under it can be pressed meanwhile. Either answer closes it and then
// runs that answer's action; Return answers the first, Escape and BackSpace the second.
#pragma once

#include <functional>
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Reflection.h"

namespace platform {
class UILabel;
}

namespace game {

class ConfirmDialog : public platform::Component {
    ESCAPE_COMPONENT(ConfirmDialog)
public:
    static constexpr const char* PREFAB = "Confirm";

    ESCAPE_FIELD(platform::UILabel*, question);
    ESCAPE_FIELD(platform::UILabel*, first_label);
    ESCAPE_FIELD(platform::UILabel*, second_label);

    // Puts the question; nullptr (logged) when the prefab cannot be made. An empty action does
    // nothing but close.
    static ConfirmDialog* Show(const std::string& question, const std::string& first,
                               std::function<void()> on_first, const std::string& second,
                               std::function<void()> on_second = {});
    // The dialog shown now, or nullptr.
    static ConfirmDialog* Shown();

    // Asks before the stage kept to continue is lost by starting `what`: true when the question
    // is put (`go_on` runs once the player agrees, after the kept stage is dropped), false when
    // nothing is kept and the caller goes on at once.
    static bool AskBeforeDroppingProgress(const std::string& question, std::function<void()> go_on);

    void First();
    void Second();
    void OnDestroy() override;

private:
    void Answer(std::function<void()>& action);

    std::function<void()> on_first_;
    std::function<void()> on_second_;
    bool answered_ = false;
};

}  // namespace game
