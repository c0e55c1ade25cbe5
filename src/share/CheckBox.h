// Check-box answers: one toggle per answer, its label showing the answer's text. Each change is
// kept as "1" (ticked) or "0" under the toggle's name, in the order the toggles were first
// changed; Data joins those values with ",". Next is offered while any box is ticked.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "share/AnswerTypeBase.h"

namespace platform {
class UILabel;
class UIToggle;
}  // namespace platform

namespace share {

class CheckBox : public AnswerTypeBase {
    ESCAPE_COMPONENT(CheckBox)
public:
    std::vector<platform::UILabel*> answer_labels;
    std::vector<platform::UIToggle*> toggles;  // one per label, in the same order
    std::vector<std::pair<std::string, std::string>> datas;

    // Writes the answers into the labels (as many as both have) and hides the toggles left over.
    void Init(QuestionnairePage* parent, const std::vector<std::string>& answers);
    void OnCheckBox(platform::UIToggle* toggle);
    std::string Data() const override;

protected:
    // Init's work, with the handler of the toggles' changes.
    void Bind(QuestionnairePage* parent, const std::vector<std::string>& answers,
              const std::function<void(platform::UIToggle*)>& changed);
    void Keep(const platform::UIToggle& toggle);
};

}  // namespace share
