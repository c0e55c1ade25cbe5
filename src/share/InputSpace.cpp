/*
 * Copies the entry field's text on each change and reports whether an answer remains; text made
 * only of line feeds counts as empty, since they are erased before the test.
 */
#include "share/InputSpace.h"

#include <algorithm>

#include "platform/scene/UIInput.h"
#include "share/QuestionnairePage.h"

namespace share {

ESCAPE_REGISTER_COMPONENT(InputSpace, AnswerTypeBase) {
    type.Field("input", &InputSpace::input);
}

void InputSpace::Init(QuestionnairePage* parent) {
    parentobj = parent;
    if (input) input->on_change.AddListener([this] { OnChenged(input); });
}

void InputSpace::OnChenged(platform::UIInput* changed) {
    data_ = changed->text;
    std::erase(data_, '\n');
    if (parentobj) parentobj->NextButtonActive(!data_.empty());
}

}  // namespace share
