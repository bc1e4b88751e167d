#pragma once
// The rich-text markup of UI texts: <color=#RRGGBB> or <color=#RRGGBBAA> ... </color>, nested,
// and line breaks ("\n", "\r\n"). Anything that is not a well-formed colour tag is shown as
// written, so a player name holding "<" never breaks or hides a label.
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

namespace Engine {

struct TextRun {
    std::string text;
    glm::vec4 color;
    bool operator==(const TextRun&) const = default;
};

struct TextLine {
    std::vector<TextRun> runs;
};

/// Splits `text` into lines of runs of one colour each; `baseColor` outside every tag.
std::vector<TextLine> ParseRichText(std::string_view text, glm::vec4 baseColor);
/// The text a reader sees: markup removed, line breaks kept as "\n".
std::string StripRichText(std::string_view text);

}  // namespace Engine
