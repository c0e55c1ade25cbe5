// The game's questionnaire: the operations its scene's buttons call. Each press goes through the
// questionnaire's button rest, so a double tap does one thing.
#pragma once

#include "share/QuestionnaireBase.h"

namespace share {

class AppliQuestionnaire : public QuestionnaireBase {
    ESCAPE_COMPONENT(AppliQuestionnaire)
public:
    void OnAnswer();
    void OnNoAnswer();
    void OnLaterAnswer();
    void OnClose();
    void OnTransmission();
    // The failure notice's "try again": the same answers once more.
    void OnRetry();
};

}  // namespace share
