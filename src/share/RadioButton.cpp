/*
 * Reuses CheckBox's Bind and Keep with its own toggle callback.
 */
#include "share/RadioButton.h"

#include "platform/core/StringUtil.h"
#include "platform/scene/UIToggle.h"
#include "share/QuestionnairePage.h"

namespace share {

ESCAPE_REGISTER_COMPONENT(RadioButton, CheckBox) {}

void RadioButton::Init(QuestionnairePage* parent, const std::vector<std::string>& answers) {
    Bind(parent, answers, [this](platform::UIToggle* toggle) { OnRadioButton(toggle); });
}

void RadioButton::OnRadioButton(platform::UIToggle* toggle) {
    // The change is kept first, because the test below reads the stored answers through Data().
    Keep(*toggle);
    if (parentobj && platform::Contains(Data(), "1")) parentobj->NextButtonActive(true);
}

}  // namespace share
