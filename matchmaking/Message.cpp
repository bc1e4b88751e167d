/*
 * Extracts one quoted text at a time, so a caller can walk a longer line by passing each returned
 * end on to find the next.
 */
#include "matchmaking/Message.h"

#include "engine/core/Log.h"

namespace Pairwell {

// For the text "a\"b" with start 0, the quote at index 3 follows a backslash and is passed over,
// the one at 5 closes, content becomes a"b and end 6.
std::string Message::ParseQuoted(std::string_view text, int start, int& end) {
    const size_t contentStart = static_cast<size_t>(start) + 1;
    size_t close = std::string_view::npos;
    if (start >= 0 && contentStart <= text.size()) {
        size_t from = contentStart;
        while ((close = text.find('"', from)) != std::string_view::npos && close > 0 && text[close - 1] == '\\')
            from = close + 1;
    }
    if (close == std::string_view::npos) {
        Engine::LogError("Pairwell: Failed parsing match data string. Found open quote with no closing quote: " +
                         std::string(text));
        end = -1;
        return {};
    }
    std::string content;
    content.reserve(close - contentStart);
    for (size_t i = contentStart; i < close; ++i) {
        if (text[i] == '\\' && i + 1 < close && text[i + 1] == '"') continue;  // the quote follows
        content += text[i];
    }
    end = static_cast<int>(close) + 1;
    return content;
}

}  // namespace Pairwell
