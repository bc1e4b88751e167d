#pragma once
// An object template: a named builder that fills a fresh root object (components, children,
// tuning values). Its id is a stable hash of the name, the same in every process, so pools and
// the network layer can key on it across devices.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class SceneObject;

using TemplateId = uint32_t;

class Template {
public:
    using Builder = std::function<void(SceneObject& root)>;

    Template(std::string name, Builder builder);
    const std::string& name() const { return name_; }
    TemplateId id() const { return id_; }
    void Build(SceneObject& root) const { builder_(root); }

private:
    std::string name_;
    TemplateId id_;
    Builder builder_;
};

/// Process-wide table of templates by name and id. Templates are registered at start-up by the
/// modules that define them and live for the whole process.
class TemplateRegistry {
public:
    /// Registers `t`; a second template with the same name or id is refused (returns false).
    static bool Register(const Template& t);
    static const Template* Find(std::string_view name);
    static const Template* Find(TemplateId id);
    static std::vector<const Template*> All();
};

TemplateId TemplateIdFromName(std::string_view name);

}  // namespace Engine
