/*
 * Records toggle changes as text and reports to the page whether a box is ticked. Bind wires each
 * toggle to a handler, the handler calls Keep to update datas, and Data is then rebuilt from
 * datas.
 */
#include "share/CheckBox.h"

#include <algorithm>

#include "platform/core/StringUtil.h"
#include "platform/scene/UILabel.h"
#include "platform/scene/UIToggle.h"
#include "share/QuestionnairePage.h"

namespace share {

ESCAPE_REGISTER_COMPONENT(CheckBox, AnswerTypeBase) {
    type.Field("answer_labels", &CheckBox::answer_labels);
    type.Field("toggles", &CheckBox::toggles);
}

void CheckBox::Init(QuestionnairePage* parent, const std::vector<std::string>& answers) {
    Bind(parent, answers, [this](platform::UIToggle* toggle) { OnCheckBox(toggle); });
}

void CheckBox::Bind(QuestionnairePage* parent, const std::vector<std::string>& answers,
                    const std::function<void(platform::UIToggle*)>& changed) {
    parentobj = parent;
    const size_t shown = std::min(answer_labels.size(), answers.size());
    for (size_t i = 0; i < shown; ++i)
        if (answer_labels[i]) answer_labels[i]->SetText(answers[i]);
    // Toggles without a label or an answer are hidden. The listener holds its own copy of the
    // handler, because it runs long after this call has returned.
    for (size_t i = 0; i < toggles.size(); ++i) {
        platform::UIToggle* toggle = toggles[i];
        if (!toggle) continue;
        toggle->game_object()->SetActive(i < shown);
        toggle->on_change.AddListener([changed, toggle] { changed(toggle); });
    }
}

void CheckBox::Keep(const platform::UIToggle& toggle) {
    const std::string& name = toggle.game_object()->Name();
    const char* value = toggle.is_on ? "1" : "0";
    // The name is the key, so a second change overwrites the first and toggles need distinct
    // names.
    auto it = std::find_if(datas.begin(), datas.end(), [&](auto& d) { return d.first == name; });
    if (it == datas.end())
        datas.emplace_back(name, value);
    else
        it->second = value;
}

void CheckBox::OnCheckBox(platform::UIToggle* toggle) {
    Keep(*toggle);
    if (parentobj) parentobj->NextButtonActive(platform::Contains(Data(), "1"));
}

std::string CheckBox::Data() const {
    // Ticking A, then C, then clearing A gives "0,1"; untouched boxes leave no value.
    std::string out;
    for (auto& [name, value] : datas) out += value + ",";
    while (!out.empty() && out.back() == ',') out.pop_back();
    return out;
}

}  // namespace share
