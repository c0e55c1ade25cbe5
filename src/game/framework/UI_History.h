// The panel of the story so far: the lines a stage has shown, each with its speaker's name, the
// latest at the bottom and in view when the panel opens.
#pragma once

#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/UILabel.h"
#include "platform/scene/UIScrollView.h"

namespace game {

struct HistoryLine {
    std::string speaker;  // empty: no speaker (a system line, a remark)
    std::string text;     // plain, as shown
    friend bool operator==(const HistoryLine&, const HistoryLine&) = default;
};

class UI_History : public platform::Component {
    ESCAPE_COMPONENT(UI_History)
public:
    static constexpr const char* EMPTY = "Nothing has been said yet.";

    ESCAPE_FIELD(platform::GameObject*, obj);
    ESCAPE_FIELD(platform::UILabel*, label);
    ESCAPE_FIELD(platform::UIScrollView*, view);

    void Show(const std::vector<HistoryLine>& lines);
    void Close();
    bool IsOpen() const { return obj && obj->ActiveInHierarchy(); }
};

}  // namespace game
