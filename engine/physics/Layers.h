#pragma once
// The process-wide table of named layers. Layer 0 "Default" holds walls and floors; a game names
// its own layers at start-up, before any scene or query names one.
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/physics/LayerMask.h"

namespace Engine {

class Layers {
public:
    static constexpr int Default = 0;

    /// The layer of that name, or -1 when no layer has it.
    static int NameToLayer(std::string_view name);
    /// The name of a layer; empty for an unnamed or out-of-range layer.
    static std::string LayerToName(int layer);
    /// Names a layer [Limit: 0..31]; false for a layer out of range or a name used by another layer.
    static bool SetName(int layer, std::string name);
    /// The mask of the named layers; unknown names add nothing.
    static LayerMask GetMask(std::initializer_list<std::string_view> names);
};

}  // namespace Engine
