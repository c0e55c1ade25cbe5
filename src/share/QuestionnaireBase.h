// The questionnaire: a panel of pages built from a plain-text definition fetched from the maker's
// second server when the component starts. The panel (the component object's first child) holds
// the pages under its own first child: the ready-made intro, sending and thank-you pages, and one
// page per question made from a template and named "Page" + two digits. The pages are kept in the
// order of their names, so the intro sorts first and the sending and thank-you pages last.
//
// Once the player has sent the answers or declined, the stored int "アンケート" is 1 and the
// questionnaire no longer starts. The answers are sent as one form field ("answer": the pages'
// answers joined by "&") in a POST to the setting `questionnaire.answer_url`; the key is stored
// and the thank-you page shown only once the server has taken them. A failed send says so on the
// sending page, which offers to try again.
//
// `entry` (optional) is the scene's way in, a button shown once a definition is ready and again
// whenever the player puts the questionnaire off for later; writing IsActive shows the panel.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Routine.h"
#include "platform/scene/Component.h"
#include "platform/scene/Reflection.h"
#include "share/LineData.h"

namespace platform {
class UILabel;
}

namespace share {

class QuestionnairePage;

class QuestionnaireBase : public platform::Component {
    ESCAPE_COMPONENT(QuestionnaireBase)
public:
    static constexpr const char* DEFINITION_URL = "questionnaire.url";
    static constexpr const char* ANSWER_URL = "questionnaire.answer_url";
    static constexpr const char* ANSWER_FIELD = "answer";
    static constexpr const char* PAGE_TEMPLATE = "QuestionnairePage";
    // Two digits name the question pages, and their names must sort before the ready-made last
    // pages: at most this many questions.
    static constexpr int MAX_QUESTIONS = 98;
    static constexpr double LIMIT_SECONDS = 0.01;

    // --- Scene fields
    std::vector<QuestionnairePage*> fixed_page;  // intro, sending page, thank-you page
    platform::UILabel* title_label = nullptr;
    platform::UILabel* subtitle_label = nullptr;
    std::vector<platform::UILabel*> wording_label;  // [0] intro wording, [1] closing wording
    std::vector<platform::GameObject*> buttons;     // [0] Back, [1] Next, [2] Send
    std::string page_template = PAGE_TEMPLATE;      // the ready-made object of a question page
    platform::GameObject* entry = nullptr;
    platform::GameObject* sending = nullptr;      // on the sending page, while a send is under way
    platform::GameObject* send_failed = nullptr;  // on the sending page, after a failed send

    // --- State
    platform::GameObject* buttonobj = nullptr;
    platform::GameObject* panel = nullptr;
    std::vector<QuestionnairePage*> page_list;
    std::vector<LineData> textdata;
    std::vector<std::string> answer_page;
    int max_page = 0;
    int page_number = 0;

    // A parsed definition: its lines, the switch, and the line that failed, if one did.
    struct Definition {
        std::vector<LineData> lines;
        bool switched_off = false;
        bool create = false;
        std::optional<std::string> error;  // "line N "...": what is wrong"
    };
    static Definition Parse(std::string_view text);
    // The answers as sent: the pages' answers in page order joined by "&", without the
    // separators of the unanswered pages at the two ends.
    static std::string JoinAnswers(const std::vector<std::string>& datas);

    // --- Properties
    std::string TitleLabel() const;
    void SetTitleLabel(const std::string& text);
    bool IsTitleLabelActive() const;
    void SetTitleLabelActive(bool active);
    std::string FirstWordingLabel() const;
    void SetFirstWordingLabel(const std::string& text);
    std::string LastWordingLabel() const;
    void SetLastWordingLabel(const std::string& text);
    bool IsButtonActive() const;
    void SetButtonActive(bool active);
    bool IsBackButtonActive() const;
    void SetBackButtonActive(bool active);
    bool IsNextButtonActive() const;
    void SetNextButtonActive(bool active);
    bool IsTransmissionActive() const;
    void SetTransmissionActive(bool active);
    bool IsFlag() const { return is_flag_; }
    bool IsCreate() const { return is_create_; }
    // Whether the panel is shown; showing it is refused while IsFlag is set or IsCreate is not.
    bool IsActive() const;
    void SetIsActive(bool active);
    // The definition is loading or the answers are being sent.
    bool IsBusy() const { return loading_ || sending_now_; }

    // --- Operations
    void OnPageButton(const std::string& objname);
    void NextButtonActive(bool active);
    void AnswerButton();
    void NoAnswerButton();
    void LaterAnswerButton();
    // Hides the buttons and shows the sending page; the joined answers.
    std::string DataCreate();
    void TransmissionNow();
    // Sends `answers`; the thank-you page once they are taken, the failure notice otherwise.
    platform::Routine ITransmission(std::string answers);
    void TransmissionEnd();
    // Sends the answers kept from the last failed send again.
    void RetryTransmission();
    void NextPage();
    void BackPage();

    void Awake() override;
    void Start() override;

protected:
    // One press of a questionnaire button per rest, as a button group's limiter allows.
    bool Pressed();
    std::string pending_answers_;
    bool sending_now_ = false;

private:
    platform::Routine DefinitionRoutine();
    // Builds the question pages and the page list; false with the error logged.
    bool Init();
    void DropBuiltPages();
    std::optional<LineData> ClosingLine() const;

    std::vector<platform::GameObject*> built_pages_;
    bool is_flag_ = false;
    bool is_create_ = false;
    bool loading_ = false;
    bool rested_ = false;
    uint64_t rest_frame_ = 0;
    double rest_until_ = 0;
};

}  // namespace share
