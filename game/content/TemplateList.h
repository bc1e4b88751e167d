#pragma once
// Templates made from the rows of a tuning table, one per row and named after it, built by one
// builder that reads its row. They live as long as the list (a function's static, for the
// process), each where it was made, so pointers to them stay valid.
#include <array>
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "engine/core/Template.h"

namespace Ruckmoor {

class TemplateList {
public:
    /// `Row` has a `name`; `build` fills a fresh root object from its row.
    template <class Row, size_t N>
    TemplateList(const std::array<Row, N>& rows, void (*build)(Engine::SceneObject& root, const Row& row)) {
        for (const Row& row : rows) {
            owned_.emplace_back(std::string(row.name), [&row, build](Engine::SceneObject& root) { build(root, row); });
            all_.push_back(&owned_.back());
        }
    }

    /// The templates in table order.
    const std::vector<const Engine::Template*>& all() const { return all_; }

private:
    std::deque<Engine::Template> owned_;
    std::vector<const Engine::Template*> all_;
};

}  // namespace Ruckmoor
