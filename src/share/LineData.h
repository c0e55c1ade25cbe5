// One parsed line of a questionnaire definition: its tag, its text, and either the answers of a
// question or the subtitle of the title and closing lines.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace share {

struct LineData {
    std::string tag;
    std::string question;
    std::string subtitle;              // title and closing lines; may be empty
    std::vector<std::string> answers;  // question lines; one empty text for a free-text question

    LineData(std::string _tag, std::string _question, std::vector<std::string> _answers)
        : tag(std::move(_tag)), question(std::move(_question)), answers(std::move(_answers)) {}
    LineData(std::string _tag, std::string _question, std::string _subtitle)
        : tag(std::move(_tag)), question(std::move(_question)), subtitle(std::move(_subtitle)) {}

    bool operator==(const LineData&) const = default;
};

}  // namespace share
