// The answer widgets of a question page (check boxes, radio buttons, a free-text field): each
// keeps the answer given so far as its Data and tells its page when the answer changes.
#pragma once

#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Reflection.h"

namespace share {

class QuestionnairePage;

class AnswerTypeBase : public platform::Component {
    ESCAPE_COMPONENT(AnswerTypeBase)
public:
    QuestionnairePage* parentobj = nullptr;

    bool IsActive() const;
    void SetActive(bool active);
    // The answer as it is sent; empty while nothing is answered.
    virtual std::string Data() const { return {}; }
};

}  // namespace share
