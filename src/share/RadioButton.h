// Radio-button answers: the bookkeeping of CheckBox over a radio group, so the one turned off is
// kept as "0" and the one turned on as "1". A choice only ever offers Next; a radio group never
// takes it back.
#pragma once

#include "share/CheckBox.h"

namespace share {

class RadioButton : public CheckBox {
    ESCAPE_COMPONENT(RadioButton)
public:
    void Init(QuestionnairePage* parent, const std::vector<std::string>& answers);
    void OnRadioButton(platform::UIToggle* toggle);
};

}  // namespace share
