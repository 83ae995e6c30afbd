#include "setup/models.hpp"

#include <algorithm>

namespace kxcli {
namespace {

constexpr char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

const Model* find_model(std::string_view name) noexcept {
    for (const Model& model : kModels) {
        if (std::ranges::equal(model.name, name, {}, {}, ascii_upper)) return &model;
    }
    return nullptr;
}

}  // namespace kxcli
