// A registry whose one key lies deep below the root: a section line of many
// one-letter components, the input that once took time and memory growing
// with the square of the depth.
#ifndef KX_TESTS_PLATFORM_DEEP_KEY_HPP
#define KX_TESTS_PLATFORM_DEEP_KEY_HPP

#include <cstddef>
#include <string>

namespace kx::test {

// 64,000 components: a section line of 128 KB.
inline constexpr std::size_t kDeepKeyComponents = 64000;

// [HKEY_LOCAL_MACHINE\k\k\...\k] with components keys below the root, then
// "Deep"="yes" in it.
inline std::string deep_key_registry(std::size_t components = kDeepKeyComponents) {
    std::string text = "[HKEY_LOCAL_MACHINE";
    text.reserve(text.size() + 2 * components + 16);
    for (std::size_t i = 0; i < components; ++i) text += "\\k";
    return text += "]\n\"Deep\"=\"yes\"\n";
}

// The path of the key, or of the first `components` keys of it.
inline std::u16string deep_key_path(std::size_t components = kDeepKeyComponents) {
    std::u16string path;
    for (std::size_t i = 0; i < components; ++i) path += i == 0 ? u"K" : u"\\K";
    return path;
}

}  // namespace kx::test

#endif  // KX_TESTS_PLATFORM_DEEP_KEY_HPP
