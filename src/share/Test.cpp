/*
 * Ties a button's object to the questionnaire panel. Awake fills the panel's entry only if it is
 * still unset, and OnAnswer hides the button even without a panel.
 */
#include "share/Test.h"

#include "platform/scene/GameObject.h"
#include "share/AppliQuestionnaire.h"

namespace share {

ESCAPE_REGISTER_COMPONENT(Test, platform::Component) {
    type.Field("answer", &Test::answer);
    type.Method("OnAnswer", &Test::OnAnswer);
}

void Test::Awake() {
    if (answer && !answer->entry) answer->entry = game_object();
}

void Test::OnAnswer() {
    if (answer) answer->SetIsActive(true);
    game_object()->SetActive(false);
}

}  // namespace share
