/*
 * Derives template ids from names and keeps a process-wide table of templates. The table holds the
 * same pointers by name, by id and in registration order, all guarded by one mutex. Register
 * stores the address, so a template must outlive its use through the table.
 */
#include "engine/core/Template.h"

#include <mutex>
#include <unordered_map>

#include "engine/core/Message.h"

namespace Engine {

TemplateId TemplateIdFromName(std::string_view name) {
    const uint64_t h = Fnv1a64(name);
    // Folds the upper half into the lower: 0x0000000200000005 gives 5 ^ 2 = 7.
    return static_cast<TemplateId>(h ^ (h >> 32));
}

Template::Template(std::string name, Builder builder)
    : name_(std::move(name)), id_(TemplateIdFromName(name_)), builder_(std::move(builder)) {}

namespace {
struct Table {
    std::mutex mutex;
    std::unordered_map<std::string, const Template*> byName;
    std::unordered_map<TemplateId, const Template*> byId;
    std::vector<const Template*> ordered;
};
Table& table() {
    // Built on first use, so registering from another file's static initialiser works in any
    // order.
    static Table t;
    return t;
}
}  // namespace

bool TemplateRegistry::Register(const Template& t) {
    auto& tab = table();
    std::lock_guard lock(tab.mutex);
    // Registering the same object again returns true and adds nothing.
    if (tab.byName.count(t.name()) || tab.byId.count(t.id())) return tab.byName[t.name()] == &t;
    tab.byName[t.name()] = &t;
    tab.byId[t.id()] = &t;
    tab.ordered.push_back(&t);
    return true;
}

const Template* TemplateRegistry::Find(std::string_view name) {
    auto& tab = table();
    std::lock_guard lock(tab.mutex);
    auto it = tab.byName.find(std::string(name));
    return it == tab.byName.end() ? nullptr : it->second;
}

const Template* TemplateRegistry::Find(TemplateId id) {
    auto& tab = table();
    std::lock_guard lock(tab.mutex);
    auto it = tab.byId.find(id);
    return it == tab.byId.end() ? nullptr : it->second;
}

std::vector<const Template*> TemplateRegistry::All() {
    auto& tab = table();
    std::lock_guard lock(tab.mutex);
    return tab.ordered;
}

}  // namespace Engine
