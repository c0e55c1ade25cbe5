#include "game/framework/UI_History.h"

namespace game {

ESCAPE_REGISTER_COMPONENT(UI_History, platform::Component) {
    type.Method("Close", &UI_History::Close);
}

void UI_History::Show(const std::vector<HistoryLine>& lines) {
    if (obj) obj->SetActive(true);
    if (!label) return;
    // Runs, not markup: a line's own text is shown as it stands.
    std::vector<platform::TextRun> runs;
    const platform::Color gold{0.9f, 0.75f, 0.42f, 1}, cream{0.96f, 0.93f, 0.84f, 1};
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) runs.push_back({"\n\n", cream});
        if (!lines[i].speaker.empty()) runs.push_back({lines[i].speaker + "\n", gold});
        runs.push_back({lines[i].text, cream});
    }
    if (runs.empty()) runs.push_back({EMPTY, cream});
    label->SetRuns(std::move(runs));
    if (view) {
        view->ResetPosition();
        view->ScrollBy(view->MaxOffset());  // the latest line in view
    }
}

void UI_History::Close() {
    if (obj) obj->SetActive(false);
}

}  // namespace game
