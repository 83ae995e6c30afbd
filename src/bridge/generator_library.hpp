// One code generator library loaded by the bridge, with the generator object
// created in it.
#ifndef KX_BRIDGE_GENERATOR_LIBRARY_HPP
#define KX_BRIDGE_GENERATOR_LIBRARY_HPP

#include "kxcodegen.h"
#include "kxplatform.h"

namespace kx::bridge {

// Owns one load of a library and its generator object: two machine words,
// module then generator, as the bridge lays them out. ObjectNew and
// ObjectDelete are looked up at the moment they are called, never kept.
class GeneratorLibrary {
public:
    GeneratorLibrary() noexcept = default;
    ~GeneratorLibrary() { unload(); }
    GeneratorLibrary(const GeneratorLibrary&) = delete;
    GeneratorLibrary& operator=(const GeneratorLibrary&) = delete;

    // Loads the library and calls its ObjectNew. A library that cannot be
    // loaded, that lacks ObjectNew or ObjectDelete, or whose ObjectNew throws,
    // is freed again and stays absent: a generator object that could never be
    // deleted is not created.
    void load(const char16_t* path) noexcept;

    // Calls ObjectDelete with the generator (also when ObjectNew gave 0; an
    // exception it throws is dropped), unloads the library and leaves it
    // absent. Nothing when absent.
    void unload() noexcept;

    kx_module module() const noexcept { return module_; }
    kx_gen generator() const noexcept { return generator_; }

private:
    struct Layout;

    kx_module module_ = nullptr;
    kx_gen generator_ = 0;
};

}  // namespace kx::bridge

#endif  // KX_BRIDGE_GENERATOR_LIBRARY_HPP
