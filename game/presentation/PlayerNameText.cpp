#include "game/presentation/PlayerNameText.h"

#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"

namespace Ruckmoor {

std::string PlayerNameMarkup(std::string_view name) { return Engine::EscapeRichText(name); }

void ShowPlayerName(Engine::Text& text, std::string_view name) {
    const std::string escaped = PlayerNameMarkup(name);
    // a plain text shows the entities as written: resolving them again leaves the one-line name
    text.text = text.richText ? escaped : Engine::StripRichText(escaped);
}

}  // namespace Ruckmoor
