/*
 * Turns button presses into questionnaire steps, and lets a press through only when Pressed
 * accepts it.
 */
#include "share/AppliQuestionnaire.h"

namespace share {

ESCAPE_REGISTER_COMPONENT(AppliQuestionnaire, QuestionnaireBase) {
    type.Method("OnAnswer", &AppliQuestionnaire::OnAnswer);
    type.Method("OnNoAnswer", &AppliQuestionnaire::OnNoAnswer);
    type.Method("OnLaterAnswer", &AppliQuestionnaire::OnLaterAnswer);
    type.Method("OnClose", &AppliQuestionnaire::OnClose);
    type.Method("OnTransmission", &AppliQuestionnaire::OnTransmission);
    type.Method("OnRetry", &AppliQuestionnaire::OnRetry);
}

void AppliQuestionnaire::OnAnswer() {
    if (Pressed()) AnswerButton();
}

void AppliQuestionnaire::OnNoAnswer() {
    if (Pressed()) NoAnswerButton();
}

void AppliQuestionnaire::OnLaterAnswer() {
    if (Pressed()) LaterAnswerButton();
}

void AppliQuestionnaire::OnClose() {
    // While the answers travel the page stays: closing now would hide whether they arrived.
    if (!sending_now_ && Pressed()) LaterAnswerButton();
}

// A press during a send is refused before Pressed, so it does not start a new rest. DataCreate has
// to run before the routine starts: it collects the answers and brings up the sending page on
// which the routine shows its progress.
void AppliQuestionnaire::OnTransmission() {
    if (sending_now_ || !Pressed()) return;
    std::string answers = DataCreate();
    StartRoutine(ITransmission(std::move(answers)), "ITransmission");
}

void AppliQuestionnaire::OnRetry() {
    if (Pressed()) RetryTransmission();
}

}  // namespace share
