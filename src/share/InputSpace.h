// A free-text answer: a text-entry field whose text, without line feeds, is the Data. Next is
// offered while the text is not empty.
#pragma once

#include "share/AnswerTypeBase.h"

namespace platform {
class UIInput;
}

namespace share {

class InputSpace : public AnswerTypeBase {
    ESCAPE_COMPONENT(InputSpace)
public:
    platform::UIInput* input = nullptr;

    void Init(QuestionnairePage* parent);
    void OnChenged(platform::UIInput* changed);
    std::string Data() const override { return data_; }

private:
    std::string data_;
};

}  // namespace share
