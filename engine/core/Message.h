#pragma once
// A message sent by name to an object and its children ("OnSpawn", "OnDespawn", delayed calls).
// The name is hashed once; receivers compare ids, not strings.
#include <cstdint>
#include <string_view>

namespace Engine {

constexpr uint64_t Fnv1a64(std::string_view text) {
    uint64_t hash = 14695981039346656037ull;
    for (char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

class Message {
public:
    constexpr explicit Message(std::string_view name) : name_(name), id_(Fnv1a64(name)) {}
    constexpr std::string_view name() const { return name_; }
    constexpr uint64_t id() const { return id_; }
    constexpr bool operator==(const Message& other) const { return id_ == other.id_; }

private:
    std::string_view name_;
    uint64_t id_;
};

}  // namespace Engine
