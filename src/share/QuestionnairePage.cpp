/*
 * Turns a copied page template into a question page, or runs a ready-made page that already has
 * its type. Init sets the question text, derives the type from the tag and binds the one child
 * widget that fits it. Data and Show then work from that stored state. Button changes travel the
 * other way, from the widget through NextButtonActive to the parent.
 */
#include "share/QuestionnairePage.h"

#include "platform/scene/Tween.h"
#include "platform/scene/UILabel.h"
#include "share/CheckBox.h"
#include "share/InputSpace.h"
#include "share/QuestionnaireBase.h"
#include "share/RadioButton.h"

namespace share {

// The argument's value is ignored; its type alone selects this overload. The table is static, so
// the returned span stays valid after the call. A new AnswerType needs an entry here too.
std::span<const std::pair<AnswerType, const char*>> EnumNames(AnswerType) {
    static constexpr std::pair<AnswerType, const char*> names[] = {
        {AnswerType::FirstPage, "FirstPage"},       {AnswerType::CheckBox, "CheckBox"},
        {AnswerType::RadioButton, "RadioButton"},   {AnswerType::InputSpace, "InputSpace"},
        {AnswerType::Transmission, "Transmission"}, {AnswerType::LastPage, "LastPage"}};
    return names;
}

ESCAPE_REGISTER_COMPONENT(QuestionnairePage, platform::Component) {
    type.Field("type", &QuestionnairePage::type);
    type.Field("question_label", &QuestionnairePage::question_label);
}

// The whole tag must match exactly. Any other text, including an empty tag, gives a free-text
// field rather than an error.
AnswerType QuestionnairePage::TypeOfTag(const std::string& tag) {
    if (tag == "チェックボックス") return AnswerType::CheckBox;
    if (tag == "ラジオボタン") return AnswerType::RadioButton;
    return AnswerType::InputSpace;
}

void QuestionnairePage::Cache() {
    if (cache_flag) return;
    // Set before the lookup, so a page without a tween is not searched again on each Show.
    cache_flag = true;
    alpha = game_object()->GetComponent<platform::TweenAlpha>();
}

bool QuestionnairePage::Init(QuestionnaireBase* parent, const std::string& tag,
                             const std::string& question, const std::vector<std::string>& answers,
                             std::string& error) {
    parentobj = parent;
    Cache();
    // This reads the type the page already carries; the tag's type is stored only afterwards.
    if (type != AnswerType::FirstPage && type != AnswerType::Transmission &&
        type != AnswerType::LastPage && question_label)
        question_label->SetText(question);
    type = TypeOfTag(tag);
    const char* widget_name = type == AnswerType::CheckBox      ? "CheckBox"
                              : type == AnswerType::RadioButton ? "RadioButton"
                                                                : "InputSpace";
    platform::GameObject* widget = game_object()->FindChild(widget_name);
    switch (type) {
        case AnswerType::CheckBox:
            // A missing child and a child without the component both end as null, and so reach the
            // error below.
            checkbox = widget ? widget->GetComponent<CheckBox>() : nullptr;
            if (checkbox) {
                checkbox->Init(this, answers);
                checkbox->SetActive(true);
                return true;
            }
            break;
        case AnswerType::RadioButton:
            radiobutton = widget ? widget->GetComponent<RadioButton>() : nullptr;
            if (radiobutton) {
                radiobutton->Init(this, answers);
                radiobutton->SetActive(true);
                return true;
            }
            break;
        default:
            input = widget ? widget->GetComponent<InputSpace>() : nullptr;
            if (input) {
                input->Init(this);
                input->SetActive(true);
                return true;
            }
            break;
    }
    error = std::string("the page template has no ") + widget_name + " widget";
    return false;
}

void QuestionnairePage::NextButtonActive(bool active) {
    if (parentobj) parentobj->NextButtonActive(active);
}

void QuestionnairePage::Show(bool shown) {
    // Ready-made pages do not pass through Init, so the lookup may still be due here.
    Cache();
    game_object()->SetActive(shown);
    if (shown && alpha) {
        // Rewinding first makes the fade run again each time the page is shown.
        alpha->ResetToBeginning();
        alpha->PlayForward();
    }
}

std::string QuestionnairePage::Data() const {
    switch (type) {
        case AnswerType::CheckBox:
            return checkbox ? checkbox->Data() : std::string();
        case AnswerType::RadioButton:
            return radiobutton ? radiobutton->Data() : std::string();
        case AnswerType::InputSpace:
            return input ? input->Data() : std::string();
        default:
            return {};
    }
}

}  // namespace share
