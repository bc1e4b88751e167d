/*
 * Turns marked-up text into lines of coloured runs in a single left-to-right scan, and does the
 * reverse work of escaping text and writing colours as hex. The parser keeps a stack of colours,
 * and its top colours the characters gathered in pending_. Those are flushed into the current line
 * before the colour or the line changes. StripRichText runs the same parse and drops the colours,
 * so both agree on what counts as markup.
 */
#include "engine/ui/RichText.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace Engine {

namespace {

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Alpha starts at 1, so six digits give an opaque colour. "FF8000" gives 1, 128/255, 0, 1; one bad
// digit rejects the whole value.
std::optional<glm::vec4> ParseHexColor(std::string_view hex) {
    if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
    float channels[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int hi = Hex(hex[i]), lo = Hex(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        channels[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return glm::vec4(channels[0], channels[1], channels[2], channels[3]);
}

constexpr std::string_view kOpen = "<color=#";
constexpr std::string_view kClose = "</color>";
constexpr std::string_view kLessThan = "&lt;";
constexpr std::string_view kAmpersand = "&amp;";

class Parser {
public:
    // The base colour and a first empty line are there from the start, so back() is valid on both
    // vectors and empty text yields one line without runs.
    explicit Parser(glm::vec4 base) : stack_{base} { lines_.emplace_back(); }

    std::vector<TextLine> Run(std::string_view text) {
        size_t i = 0;
        while (i < text.size()) {
            const std::string_view rest = text.substr(i);
            if (rest.starts_with(kOpen)) {
                // A tag with no '>' or a bad colour drops through to the plain-character step: its
                // '<' is shown and the scan goes on one character later.
                const size_t end = rest.find('>');
                if (end != std::string_view::npos) {
                    if (auto c = ParseHexColor(rest.substr(kOpen.size(), end - kOpen.size()))) {
                        Flush();
                        stack_.push_back(*c);
                        i += end + 1;
                        continue;
                    }
                }
            } else if (rest.starts_with(kClose) && stack_.size() > 1) {
                // The size check keeps the base colour on the stack; a closing tag with nothing
                // open is shown as text.
                Flush();
                stack_.pop_back();
                i += kClose.size();
                continue;
            } else if (rest.starts_with("\r\n") || rest[0] == '\n') {
                Flush();
                lines_.emplace_back();
                i += rest[0] == '\r' ? 2 : 1;
                continue;
            } else if (rest.starts_with(kLessThan)) {
                // Resolved entities are not scanned again: "&amp;lt;" shows as "&lt;", not as "<".
                pending_ += '<';
                i += kLessThan.size();
                continue;
            } else if (rest.starts_with(kAmpersand)) {
                pending_ += '&';
                i += kAmpersand.size();
                continue;
            }
            pending_ += text[i++];
        }
        Flush();
        // Moves the result out, so a Parser serves for one Run.
        return std::move(lines_);
    }

private:
    void Flush() {
        if (pending_.empty()) return;
        auto& runs = lines_.back().runs;
        // Neighbouring pieces of equal colour join into one run, so a tag that repeats the current
        // colour does not split the text.
        if (!runs.empty() && runs.back().color == stack_.back()) runs.back().text += pending_;
        else runs.push_back({pending_, stack_.back()});
        pending_.clear();
    }

    std::vector<glm::vec4> stack_;
    std::vector<TextLine> lines_;
    std::string pending_;
};

}  // namespace

std::vector<TextLine> ParseRichText(std::string_view text, glm::vec4 baseColor) { return Parser(baseColor).Run(text); }

std::string StripRichText(std::string_view text) {
    std::string out;
    const auto lines = ParseRichText(text, glm::vec4(1));
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) out += '\n';
        for (const auto& run : lines[i].runs) out += run.text;
    }
    return out;
}

std::string EscapeRichText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // One pass over the source, so the '&' of an inserted entity is not escaped again. The
    // unsigned cast keeps UTF-8 bytes from 0x80 up from counting as control characters where char
    // is signed.
    for (const char c : text) {
        if (c == '<') out += kLessThan;
        else if (c == '&') out += kAmpersand;
        else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) out += ' ';
        else out += c;
    }
    return out;
}

std::string RichTextColorHex(glm::vec4 color) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const float channel : {color.x, color.y, color.z}) {
        // NaN would pass through clamp and make the integer cast undefined, so it becomes 0. A
        // channel of 0.5 scales to 127.5, rounds to 128 and is written "80".
        const float scaled = std::isnan(channel) ? 0.0f : std::round(channel * 255.0f);
        const int value = static_cast<int>(std::clamp(scaled, 0.0f, 255.0f));
        out += kDigits[value >> 4];
        out += kDigits[value & 15];
    }
    return out;
}

}  // namespace Engine
