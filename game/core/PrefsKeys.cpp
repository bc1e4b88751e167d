/*
 * Turns a stored preference text into a boolean: after trimming, only the four letters of "true"
 * in any case give true, so " TRUE " is true, while "1", "yes" and an empty text are false.
 */
#include "game/core/PrefsKeys.h"

#include <cctype>
#include <string_view>

namespace Ruckmoor {

bool ParseStoredBool(const char* text) {
    std::string_view s(text);
    // boolean parsing tolerates surrounding white space
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    if (s.size() != 4) return false;
    const char* word = "true";
    for (size_t i = 0; i < 4; ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != word[i]) return false;
    return true;
}

}  // namespace Ruckmoor
