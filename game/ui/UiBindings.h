#pragma once
// Scene-file helpers of the game's screens: sprites by name, and buttons bound to handlers of a
// screen component, as in {"onClick": {"PlayOffline": "Canvas/Play/Offline",
//                                      "Quit": ["HUD/QuitMenu/Leave", "HUD/GameOver/Menu"]}}.
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/SceneFile.h"
#include "engine/ui/Button.h"
#include "engine/ui/Sprite.h"

namespace Ruckmoor {

/// The sprites named in the array under `key`; a name the device's library lacks is a SceneFileError.
std::vector<Engine::SpritePtr> ReadSprites(const nlohmann::json& j, std::string_view key, Engine::SceneLoadContext& ctx);

template <class C>
using ClickHandlers = std::map<std::string, void (C::*)()>;

/// Subscribes each button listed under "onClick" to the named handler of `screen`. A handler
/// name it does not know is a SceneFileError.
template <class C>
void BindClicks(const nlohmann::json& j, Engine::SceneLoadContext& ctx, C& screen, const ClickHandlers<C>& handlers) {
    auto it = j.find("onClick");
    if (it == j.end()) return;
    if (!it->is_object()) throw Engine::SceneFileError("field \"onClick\" must map handler names to button paths");
    for (const auto& [name, paths] : it->items()) {
        auto handler = handlers.find(name);
        if (handler == handlers.end()) throw Engine::SceneFileError("unknown click handler \"" + name + "\"");
        std::vector<std::string> list;
        for (const auto& p : paths.is_array() ? paths : nlohmann::json::array({paths})) {
            if (!p.is_string()) throw Engine::SceneFileError("click handler \"" + name + "\" needs button paths");
            list.push_back(p.template get<std::string>());
        }
        ctx.Defer([&ctx, &screen, list, method = handler->second] {
            for (const auto& path : list) {
                Engine::Button* button = Engine::ResolveReference<Engine::Button>(ctx, path);
                button->onClick.Subscribe([target = Engine::Handle<C>(&screen), method] {
                    if (C* s = target.Get()) (s->*method)();
                });
            }
        });
    }
}

}  // namespace Ruckmoor
