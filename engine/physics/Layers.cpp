#include "engine/physics/Layers.h"

#include <array>
#include <mutex>

namespace Engine {

namespace {
struct LayerTable {
    std::mutex mutex;
    std::array<std::string, 32> names = [] {
        std::array<std::string, 32> n{};
        n[Layers::Default] = "Default";
        return n;
    }();
};

LayerTable& Table() {
    static LayerTable table;
    return table;
}
}  // namespace

int Layers::NameToLayer(std::string_view name) {
    if (name.empty()) return -1;
    auto& t = Table();
    std::lock_guard lock(t.mutex);
    for (int i = 0; i < 32; ++i)
        if (t.names[static_cast<size_t>(i)] == name) return i;
    return -1;
}

std::string Layers::LayerToName(int layer) {
    if (layer < 0 || layer > 31) return {};
    auto& t = Table();
    std::lock_guard lock(t.mutex);
    return t.names[static_cast<size_t>(layer)];
}

bool Layers::SetName(int layer, std::string name) {
    if (layer < 0 || layer > 31) return false;
    auto& t = Table();
    std::lock_guard lock(t.mutex);
    for (int i = 0; i < 32; ++i)
        if (i != layer && !name.empty() && t.names[static_cast<size_t>(i)] == name) return false;
    t.names[static_cast<size_t>(layer)] = std::move(name);
    return true;
}

LayerMask Layers::GetMask(std::initializer_list<std::string_view> names) {
    LayerMask mask;
    for (auto n : names) mask = mask | LayerMask::Of(NameToLayer(n));
    return mask;
}

}  // namespace Engine
