// One page of the questionnaire: the intro, a question (check boxes, radio buttons or a free-text
// field, by the definition line's tag), the sending page or the thank-you page. The ready-made
// pages carry their type in the scene; question pages are made from a template and set up by
// Init, which shows the child widget named after their type ("CheckBox", "RadioButton",
// "InputSpace").
#pragma once

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Reflection.h"

namespace platform {
class TweenAlpha;
class UILabel;
}  // namespace platform

namespace share {

class QuestionnaireBase;
class CheckBox;
class RadioButton;
class InputSpace;

enum class AnswerType {
    FirstPage = 0,
    CheckBox = 1,
    RadioButton = 2,
    InputSpace = 3,
    Transmission = 4,
    LastPage = 5
};
std::span<const std::pair<AnswerType, const char*>> EnumNames(AnswerType);

class QuestionnairePage : public platform::Component {
    ESCAPE_COMPONENT(QuestionnairePage)
public:
    AnswerType type = AnswerType::FirstPage;
    platform::UILabel* question_label = nullptr;
    QuestionnaireBase* parentobj = nullptr;
    CheckBox* checkbox = nullptr;
    RadioButton* radiobutton = nullptr;
    InputSpace* input = nullptr;
    platform::TweenAlpha* alpha = nullptr;
    bool cache_flag = false;

    // The page type a definition tag asks for.
    static AnswerType TypeOfTag(const std::string& tag);

    // Sets up a question page; false (with `error`) when the page has no widget of its type.
    bool Init(QuestionnaireBase* parent, const std::string& tag, const std::string& question,
              const std::vector<std::string>& answers, std::string& error);
    // Looks up the page's own parts once.
    void Cache();
    // An answer changed: forwarded to the controller.
    void NextButtonActive(bool active);
    // Shows the page (fading it in when it has an alpha tween) or hides it.
    void Show(bool shown);
    // The answer of the page's widget; empty for the pages without one.
    std::string Data() const;
};

}  // namespace share
