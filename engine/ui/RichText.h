#pragma once
// The rich-text markup of UI texts: <color=#RRGGBB> or <color=#RRGGBBAA> ... </color>, nested,
// line breaks ("\n", "\r\n"), and the entities "&lt;" and "&amp;" for a literal "<" and "&".
// Anything that is not a well-formed colour tag is shown as written. Text from outside (player
// names) goes through EscapeRichText before it is put into markup, so it can neither colour nor
// hide what follows it.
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
/// The text a reader sees: markup removed, entities resolved, line breaks kept as "\n".
std::string StripRichText(std::string_view text);
/// `text` made inert for markup: it shows exactly as written, on one line ("<" and "&" become
/// entities, control characters spaces).
std::string EscapeRichText(std::string_view text);
/// "RRGGBB" in upper-case hex for a colour tag: each channel scaled to 0..255, rounded and
/// limited to that range; alpha left out.
std::string RichTextColorHex(glm::vec4 color);

}  // namespace Engine
