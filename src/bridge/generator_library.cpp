#include "bridge/generator_library.hpp"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace kx::bridge {

struct GeneratorLibrary::Layout {
    static_assert(std::is_standard_layout_v<GeneratorLibrary>);
    static_assert(offsetof(GeneratorLibrary, module_) == 0);
    static_assert(offsetof(GeneratorLibrary, generator_) == sizeof(std::uintptr_t));
    static_assert(sizeof(GeneratorLibrary) == 2 * sizeof(std::uintptr_t));
};

namespace {

template <class Fn>
Fn lookup(kx_module module, const char* name) noexcept {
    return reinterpret_cast<Fn>(kx_module_symbol(module, name));
}

}  // namespace

void GeneratorLibrary::load(const char16_t* path) noexcept {
    unload();
    kx_module module = kx_module_load(path);
    if (module == nullptr) return;
    const auto object_new = lookup<kx_gen_ObjectNew_fn>(module, "ObjectNew");
    if (object_new == nullptr || kx_module_symbol(module, "ObjectDelete") == nullptr) {
        kx_module_free(module);
        return;
    }
    try {
        generator_ = object_new();
    } catch (...) {
        // No generator object to delete: the library counts as absent.
        kx_module_free(module);
        return;
    }
    module_ = module;
}

void GeneratorLibrary::unload() noexcept {
    if (module_ == nullptr) return;
    if (const auto object_delete = lookup<kx_gen_ObjectDelete_fn>(module_, "ObjectDelete")) {
        try {
            object_delete(generator_);
        } catch (...) {
            // The library is unloaded all the same.
        }
    }
    kx_module_free(module_);
    module_ = nullptr;
    generator_ = 0;
}

}  // namespace kx::bridge
