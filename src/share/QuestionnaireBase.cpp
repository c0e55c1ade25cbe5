/*
 * Fetches a questionnaire definition, builds its pages and takes the player from the intro to the
 * thank-you page. Awake finds the panel and prepares the fixed pages; Start runs
 * DefinitionRoutine, which parses the text and calls Init to fill page_list. From then on
 * page_number indexes page_list, and NextPage, BackPage and NextButtonActive choose the visible
 * buttons from it. DataCreate must come before ITransmission, as it gathers the answers and puts
 * up the sending page. Three flags gate these steps: is_create_ (pages built), is_flag_ (answered
 * or declined) and sending_now_ (a send under way).
 */
#include "share/QuestionnaireBase.h"

#include <algorithm>
#include <memory>

#include "platform/core/Config.h"
#include "platform/core/Log.h"
#include "platform/core/StringUtil.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Prefab.h"
#include "platform/scene/UILabel.h"
#include "platform/services/WebClient.h"
#include "share/QuestionnairePage.h"
#include "storage/Prefs.h"

namespace share {

using platform::GameObject;
using platform::Log;
using platform::Routine;
using storage::PrefKeys;
using storage::Prefs;

// buttonobj and panel are not registered here, because Awake finds them in the scene tree.
ESCAPE_REGISTER_COMPONENT(QuestionnaireBase, platform::Component) {
    type.Field("fixed_page", &QuestionnaireBase::fixed_page);
    type.Field("title_label", &QuestionnaireBase::title_label);
    type.Field("subtitle_label", &QuestionnaireBase::subtitle_label);
    type.Field("wording_label", &QuestionnaireBase::wording_label);
    type.Field("buttons", &QuestionnaireBase::buttons);
    type.Field("page_template", &QuestionnaireBase::page_template);
    type.Field("entry", &QuestionnaireBase::entry);
    type.Field("sending", &QuestionnaireBase::sending);
    type.Field("send_failed", &QuestionnaireBase::send_failed);
    type.Method("OnPageButton", &QuestionnaireBase::OnPageButton);
}

namespace {

// Parse compares the tags as a whole, but looks for SWITCH_OFF anywhere in the switch line's text.
constexpr const char* TITLE_TAG = "タイトル";
constexpr const char* LAST_TAG = "ラスト";
constexpr const char* SWITCH_TAG = "アンケート";
constexpr const char* SWITCH_OFF = "オフ";
constexpr const char* FREE_TEXT_TAG = "入力スペース";
// The thank-you page of a definition that has no closing line.
constexpr const char* THANKS_TITLE = "Thank you!";
constexpr const char* THANKS_WORDING = "Your answers have been sent.";

void Show(GameObject* obj, bool shown) {
    if (obj) obj->SetActive(shown);
}

bool Shown(const GameObject* obj) {
    return obj && obj->ActiveSelf();
}

// The leading zero makes text order match number order, so "07" sorts before "10". The remainder
// keeps the result at two digits for any int: 123 gives "23" and -1 gives "99".
std::string TwoDigits(int n) {
    n = ((n % 100) + 100) % 100;
    return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
}

std::string Quoted(const std::string& line) {
    return "\"" + line + "\"";
}

}  // namespace

// --- The definition ---------------------------------------------------------------------------

QuestionnaireBase::Definition QuestionnaireBase::Parse(std::string_view text) {
    // Parsing stops at the first bad line. The lines read before it stay in d, so a caller has to
    // test error before using them.
    Definition d;
    const std::vector<std::string> raw_lines = platform::Split(text, '\n');
    for (size_t n = 0; n < raw_lines.size(); ++n) {
        std::string line = raw_lines[n];
        // Trimming the end also drops commas, so "Q1/Which?/A,B," has two answers and no empty
        // third one.
        size_t from = line.find_first_not_of(" \t");
        line.erase(0, from == std::string::npos ? line.size() : from);
        // A carriage return counts with the line feeds: a definition saved with CRLF endings
        // reads the same.
        while (!line.empty() && std::string_view("\n\r ,\t").find(line.back()) != std::string::npos)
            line.pop_back();
        // Kept for the error text, which quotes the line before "$" turns into a line feed.
        const std::string as_written = line;
        // This comes after the trimming, so a "$" at the end of a line survives as a line feed.
        line = platform::ReplaceAll(line, "$", "\n");
        // A "//" anywhere drops the whole line, not just the part behind it, so two slashes in a
        // row cannot stand for an empty field.
        if (platform::Contains(line, "//") || platform::Utf8Length(line) < 2) continue;

        const std::vector<std::string> fields = platform::Split(line, '/');
        auto fail = [&](const std::string& why) {
            d.error = "line " + std::to_string(n + 1) + " " + Quoted(as_written) + ": " + why;
        };
        const std::string& tag = fields[0];
        if (fields.size() < 2) {
            fail("a line is TAG/TEXT, and this one has no '/'");
            return d;
        }
        if (tag == TITLE_TAG || tag == LAST_TAG) {
            d.lines.emplace_back(tag, fields[1], fields.size() > 2 ? fields[2] : std::string());
        } else if (tag == SWITCH_TAG) {
            // The switch line adds no entry to lines. If a definition holds both kinds, both flags
            // are set and DefinitionRoutine lets "off" win by testing it first.
            if (platform::Contains(fields[1], SWITCH_OFF))
                d.switched_off = true;
            else
                d.create = true;
        } else if (tag == FREE_TEXT_TAG) {
            d.lines.emplace_back(tag, fields[1], std::vector<std::string>{""});
        } else {
            if (fields.size() < 3) {
                fail("the question has no answers (TAG/QUESTION/ANSWER,ANSWER,...)");
                return d;
            }
            // Fields after the third are ignored. "Q1/Which?/A,B" gives the tag "Q1", the question
            // "Which?" and the answers "A" and "B".
            d.lines.emplace_back(tag, fields[1], platform::Split(fields[2], ','));
        }
    }
    return d;
}

std::string QuestionnaireBase::JoinAnswers(const std::vector<std::string>& datas) {
    // Only the separators of the unanswered pages go from the ends, never an "&" the player
    // typed at the end of an answer.
    size_t first = 0, last = datas.size();
    while (first < last && datas[first].empty()) ++first;
    while (last > first && datas[last - 1].empty()) --last;
    // Empty answers between two given ones keep their separator: "", "1,0", "", "x", "" becomes
    // "1,0&&x". If all are empty, first meets last and the result is empty.
    std::string out;
    for (size_t i = first; i < last; ++i) out += (i > first ? "&" : "") + datas[i];
    return out;
}

// --- Properties -------------------------------------------------------------------------------

std::string QuestionnaireBase::TitleLabel() const {
    // A label that is not set reads as empty text and ignores writes; the other properties treat
    // missing labels and buttons in the same way.
    return title_label ? title_label->text : std::string();
}
void QuestionnaireBase::SetTitleLabel(const std::string& text) {
    if (title_label) title_label->SetText(text);
}
bool QuestionnaireBase::IsTitleLabelActive() const {
    return title_label && Shown(title_label->game_object());
}
void QuestionnaireBase::SetTitleLabelActive(bool active) {
    if (title_label) Show(title_label->game_object(), active);
}
std::string QuestionnaireBase::FirstWordingLabel() const {
    return !wording_label.empty() && wording_label[0] ? wording_label[0]->text : std::string();
}
void QuestionnaireBase::SetFirstWordingLabel(const std::string& text) {
    if (!wording_label.empty() && wording_label[0]) wording_label[0]->SetText(text);
}
std::string QuestionnaireBase::LastWordingLabel() const {
    return wording_label.size() > 1 && wording_label[1] ? wording_label[1]->text : std::string();
}
void QuestionnaireBase::SetLastWordingLabel(const std::string& text) {
    if (wording_label.size() > 1 && wording_label[1]) wording_label[1]->SetText(text);
}
bool QuestionnaireBase::IsButtonActive() const {
    return Shown(buttonobj);
}
void QuestionnaireBase::SetButtonActive(bool active) {
    Show(buttonobj, active);
}
bool QuestionnaireBase::IsBackButtonActive() const {
    return !buttons.empty() && Shown(buttons[0]);
}
void QuestionnaireBase::SetBackButtonActive(bool active) {
    if (!buttons.empty()) Show(buttons[0], active);
}
bool QuestionnaireBase::IsNextButtonActive() const {
    return buttons.size() > 1 && Shown(buttons[1]);
}
void QuestionnaireBase::SetNextButtonActive(bool active) {
    if (buttons.size() > 1) Show(buttons[1], active);
}
bool QuestionnaireBase::IsTransmissionActive() const {
    return buttons.size() > 2 && Shown(buttons[2]);
}
void QuestionnaireBase::SetTransmissionActive(bool active) {
    if (buttons.size() > 2) Show(buttons[2], active);
}
bool QuestionnaireBase::IsActive() const {
    return Shown(panel);
}
void QuestionnaireBase::SetIsActive(bool active) {
    // A refused request to show still reaches Show with false, so it hides a panel that was
    // visible.
    Show(panel, active && !is_flag_ && is_create_);
}

// --- Life cycle -------------------------------------------------------------------------------

void QuestionnaireBase::Awake() {
    // The panel and the entry are hidden before the stored key is read, so they also stay out of
    // sight for a player who has already answered or declined.
    if (!game_object()->Children().empty()) panel = game_object()->Children().front().get();
    Show(panel, false);
    Show(entry, false);
    if (Prefs::Get(PrefKeys::QUESTIONNAIRE) == 1) {
        is_flag_ = true;
        enabled = false;
        return;
    }
    // The button group is whatever object holds Next; AnswerButton turns it on when the player
    // leaves the intro.
    if (buttons.size() > 1 && buttons[1]) buttonobj = buttons[1]->Parent();
    SetBackButtonActive(false);
    SetNextButtonActive(false);
    SetTransmissionActive(false);
    for (QuestionnairePage* page : fixed_page) {
        if (!page) continue;
        page->parentobj = this;
        page->Cache();
    }
}

void QuestionnaireBase::Start() {
    StartRoutine(DefinitionRoutine(), "DefinitionRoutine");
}

Routine QuestionnaireBase::DefinitionRoutine() {
    // loading_ covers just the wait for the server, and IsBusy reports it. An empty reply is
    // treated like a failed request.
    loading_ = true;
    const std::string url = platform::Config::App().Get(DEFINITION_URL);
    // The client's own time-out ends a server that never answers.
    std::shared_ptr<platform::WebRequest> www = platform::WebClient::App().Get(url);
    co_await platform::WebClient::Finished(www);
    loading_ = false;
    if (!www->Succeeded() || www->Text().empty()) {
        Log::Warn("Err!!!");
        if (!www->Error().empty()) Log::Warn("QuestionnaireBase: " + url + ": " + www->Error());
        co_return;
    }
    is_create_ = false;
    Log::Info("SuccessFull!!!");
    Definition definition = Parse(www->Text());
    if (definition.error) {
        Log::Error("QuestionnaireBase: the definition fails at " + *definition.error);
        co_return;
    }
    // Stored only after the error test, so textdata never holds a partly read definition. Init and
    // ClosingLine read it from here.
    textdata = std::move(definition.lines);
    if (definition.switched_off) {
        enabled = false;
        Show(panel, false);
        Log::Info("QuestionnaireBase: switched off by the definition");
        co_return;
    }
    // Without a switch line that turns it on, the questionnaire ends here quietly and no page is
    // built.
    if (!definition.create) co_return;
    if (!Init()) {
        DropBuiltPages();
        co_return;
    }
    // Set only after Init has succeeded, because SetIsActive, LaterAnswerButton and
    // RetryTransmission take it to mean that page_list is complete.
    is_create_ = true;
    Show(entry, true);
}

bool QuestionnaireBase::Init() {
    auto fail = [](const std::string& why) {
        Log::Error("QuestionnaireBase: the questionnaire cannot be built: " + why);
        return false;
    };
    if (textdata.empty() || textdata.front().tag != TITLE_TAG)
        return fail(textdata.empty()
                        ? std::string("the definition has no title line")
                        : "the first line " +
                              Quoted(textdata.front().tag + "/" + textdata.front().question) +
                              " is not the title line");
    SetTitleLabel(textdata.front().question);
    SetFirstWordingLabel(textdata.front().subtitle);
    // last is one past the final question. A title, three questions and a closing line make five
    // lines, so last is 4 and last - 1 gives the three questions at indexes 1 to 3.
    const size_t last = ClosingLine() ? textdata.size() - 1 : textdata.size();
    if (last <= 1) return fail("the definition has no question");
    if (last - 1 > static_cast<size_t>(MAX_QUESTIONS))
        return fail("more than " + std::to_string(MAX_QUESTIONS) + " questions");
    GameObject* container =
        panel && !panel->Children().empty() ? panel->Children().front().get() : nullptr;
    if (!container) return fail("the panel has no folder of pages");
    for (size_t i = 1; i < last; ++i) {
        const LineData& line = textdata[i];
        const std::string what = Quoted(line.tag + "/" + line.question);
        GameObject* obj = platform::Prefab::Create(page_template, container);
        if (!obj) return fail("the page template '" + page_template + "' did not load");
        // The title takes index 0, so the first question becomes "Page02" and the 98th "Page99".
        // One more would wrap round to "Page00" and sort ahead of the others.
        obj->SetName("Page" + TwoDigits(static_cast<int>(i) + 1));
        auto* page = obj->GetComponent<QuestionnairePage>();
        if (!page) return fail("the page template '" + page_template + "' is not a page");
        // Recorded before the page's own Init, so that DropBuiltPages also removes a page whose
        // Init fails.
        built_pages_.push_back(obj);
        std::string error;
        if (!page->Init(this, line.tag, line.question, line.answers, error))
            return fail("the page of " + what + ": " + error);
        ++max_page;
    }
    if (page_list.empty()) {
        // The children are sorted through a separate list of pointers, which leaves the
        // container's own order alone. Equal names keep their child order.
        std::vector<GameObject*> children;
        for (auto& child : container->Children())
            if (!child->IsDestroyed()) children.push_back(child.get());
        std::stable_sort(children.begin(), children.end(),
                         [](GameObject* a, GameObject* b) { return a->Name() < b->Name(); });
        for (GameObject* child : children) {
            auto* page = child->GetComponent<QuestionnairePage>();
            if (!page) continue;
            page->Show(false);
            page_list.push_back(page);
        }
    }
    // The pages' names must put the intro first and the sending and thank-you pages last.
    const size_t n = page_list.size();
    // The count is tested first, which makes the indexes after it valid. Three questions need six
    // pages: the intro at 0, questions at 1 to 3, the sending page at 4 and the thank-you page at
    // 5. max_page is then 3, the index of the last question.
    if (n != static_cast<size_t>(max_page) + 3 || page_list[0]->type != AnswerType::FirstPage ||
        page_list[n - 2]->type != AnswerType::Transmission ||
        page_list[n - 1]->type != AnswerType::LastPage)
        return fail("the pages do not sort as intro, questions, sending page, thank-you page");
    page_number = 0;
    page_list[0]->Show(true);
    return true;
}

void QuestionnaireBase::DropBuiltPages() {
    for (GameObject* obj : built_pages_) GameObject::Destroy(obj);
    built_pages_.clear();
    page_list.clear();
    max_page = 0;
    page_number = 0;
}

// Only the very last line can close the questionnaire, and a lone line never does.
std::optional<LineData> QuestionnaireBase::ClosingLine() const {
    if (textdata.size() < 2 || textdata.back().tag != LAST_TAG) return std::nullopt;
    return textdata.back();
}

// --- Navigation -------------------------------------------------------------------------------

bool QuestionnaireBase::Pressed() {
    const platform::FrameTime& now = GetEngine().Time();
    // Both limits must have passed. After a press in frame 100 at 5.000 s, frame 101 is refused
    // however long it took, and frame 102 is accepted once the time has reached 5.010 s. rested_
    // lets the very first press through.
    if (rested_ && (now.frame <= rest_frame_ + 1 || now.time < rest_until_)) return false;
    rested_ = true;
    rest_frame_ = now.frame;
    rest_until_ = now.time + LIMIT_SECONDS;
    return true;
}

void QuestionnaireBase::OnPageButton(const std::string& objname) {
    // Other names are turned away before Pressed, so they do not use up the rest.
    if (objname != "Next" && objname != "Back") return;
    if (!Pressed()) return;
    if (objname == "Next")
        NextPage();
    else
        BackPage();
}

void QuestionnaireBase::NextPage() {
    if (page_list.empty() || sending_now_) return;
    page_list[page_number]->Show(false);
    // Stops at the last question; the sending and thank-you pages behind it are reached only
    // through TransmissionNow and TransmissionEnd.
    page_number = std::min(page_number + 1, max_page);
    SetBackButtonActive(page_number > 1);
    page_list[page_number]->Show(true);
    // The key is the page's index, not its name: the first question is "01" here although its
    // object is called "Page02". NextButtonActive writes the same keys.
    const bool answered = std::find(answer_page.begin(), answer_page.end(),
                                    TwoDigits(page_number)) != answer_page.end();
    if (page_number == max_page) {
        // Send, not Next, is the last question's way on (the two share their place).
        SetNextButtonActive(false);
        SetTransmissionActive(answered);
    } else {
        SetNextButtonActive(answered);
    }
}

void QuestionnaireBase::BackPage() {
    if (page_list.empty() || sending_now_) return;
    page_list[page_number]->Show(false);
    // The lower limit is 1, so Back never returns to the intro.
    page_number = std::max(page_number - 1, 1);
    SetBackButtonActive(page_number > 1);
    SetNextButtonActive(true);
    SetTransmissionActive(false);  // only the last question sends
    page_list[page_number]->Show(true);
}

void QuestionnaireBase::NextButtonActive(bool active) {
    const std::string key = TwoDigits(page_number);
    // A report counts for the page on view, whichever widget sent it. The first one for a page
    // records its key and turns the button on whatever was passed; later ones are followed as
    // given.
    if (std::find(answer_page.begin(), answer_page.end(), key) == answer_page.end()) {
        answer_page.push_back(key);
        active = true;
    }
    if (page_number < max_page)
        SetNextButtonActive(active);
    else if (page_number == max_page)
        SetTransmissionActive(active);
}

void QuestionnaireBase::AnswerButton() {
    SetButtonActive(true);
    NextPage();
}

void QuestionnaireBase::NoAnswerButton() {
    // The stored 1 makes the next Awake stop early, while is_flag_ has the same effect for the
    // rest of this run.
    Prefs::Set(PrefKeys::QUESTIONNAIRE, 1);
    is_flag_ = true;
    SetIsActive(false);
    Show(entry, false);
}

void QuestionnaireBase::LaterAnswerButton() {
    // The page number and the answers are left alone, so the player resumes on the same page.
    // After a finished send is_flag_ is set, and closing the thank-you page does not bring the
    // entry back.
    SetIsActive(false);
    if (!is_flag_ && is_create_) Show(entry, true);
}

// --- Sending ----------------------------------------------------------------------------------

std::string QuestionnaireBase::DataCreate() {
    // Next goes too: on the last question it may still be shown, and would bring the page back
    // over the sending page.
    SetBackButtonActive(false);
    SetNextButtonActive(false);
    SetTransmissionActive(false);
    std::vector<std::string> datas;
    // The fixed pages are asked too, in page order; JoinAnswers removes empty answers at the two
    // ends.
    for (QuestionnairePage* page : page_list) datas.push_back(page->Data());
    TransmissionNow();
    return JoinAnswers(datas);
}

void QuestionnaireBase::TransmissionNow() {
    // With fewer than three pages nothing has been built, and the size() - 2 below could wrap
    // round. page_number stays at the last question while the sending page is shown.
    if (page_list.size() < 3) return;
    SetTitleLabelActive(false);
    page_list[page_number]->Show(false);
    page_list[page_list.size() - 2]->Show(true);
}

Routine QuestionnaireBase::ITransmission(std::string answers) {
    // Raised before the wait, so that closing, paging and a second send are refused until the
    // reply is in. answers is taken by value because the routine goes on after its caller has
    // returned.
    sending_now_ = true;
    // Kept until TransmissionEnd clears it, so RetryTransmission can send the same text after a
    // failure without asking the pages again.
    pending_answers_ = answers;
    Show(send_failed, false);
    Show(sending, true);
    const std::string url = platform::Config::App().Get(ANSWER_URL);
    platform::WebForm form{{ANSWER_FIELD, answers}};
    std::shared_ptr<platform::WebRequest> www = platform::WebClient::App().PostForm(url, form);
    co_await platform::WebClient::Finished(www);
    // Lowered before the outcome is looked at, so that a failed send can be closed or tried again.
    // The failure path stores no key and leaves the sending page up.
    sending_now_ = false;
    Show(sending, false);
    if (!www->Succeeded()) {
        Log::Warn("QuestionnaireBase: the answers were not sent to " + url + ": " + www->Error());
        Show(send_failed, true);
        co_return;
    }
    Log::Info("QuestionnaireBase: the answers were sent");
    TransmissionEnd();
}

void QuestionnaireBase::RetryTransmission() {
    if (sending_now_ || !is_create_ || page_list.size() < 3) return;
    StartRoutine(ITransmission(pending_answers_), "ITransmission");
}

void QuestionnaireBase::TransmissionEnd() {
    std::optional<LineData> closing = ClosingLine();
    // The default texts apply only when there is no closing line. A closing line without a
    // subtitle gives empty wording, not THANKS_WORDING.
    SetTitleLabel(closing ? closing->question : THANKS_TITLE);
    SetLastWordingLabel(closing ? closing->subtitle : THANKS_WORDING);
    // TransmissionNow hid the title, so it is shown again here, after its new text is in place.
    SetTitleLabelActive(true);
    if (page_list.size() >= 3) {
        page_list[page_list.size() - 2]->Show(false);
        page_list.back()->Show(true);
    }
    Prefs::Set(PrefKeys::QUESTIONNAIRE, 1);
    is_flag_ = true;
    pending_answers_.clear();
}

}  // namespace share
