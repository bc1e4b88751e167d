#pragma once
// Player names are the players' own text: wherever one is shown it must read exactly as written,
// on one line, and must not colour, hide or break what follows it. A text that reads markup gets
// the name escaped; a plain one gets it with its control characters as spaces.
#include <string>
#include <string_view>

namespace Engine {
class Text;
}

namespace Ruckmoor {

/// Shows `name` in `text` as written (see above); the stored name is not touched.
void ShowPlayerName(Engine::Text& text, std::string_view name);
/// `name` as it goes into rich-text markup, for texts that colour it (the death text).
std::string PlayerNameMarkup(std::string_view name);

}  // namespace Ruckmoor
