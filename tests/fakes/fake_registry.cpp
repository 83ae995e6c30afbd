// The registry text that points the bridge at the fakes.
#include <cstdio>
#include <stdexcept>
#include <string>

#include "fake_generator.hpp"
#include "kxplatform.h"
#include "support/reg_string.hpp"
#include "support/short_install_path.hpp"

namespace fakegen {
namespace {

// Builds registry text in the .reg format and hands it to the platform, so that discovery finds
// the fakes. use_registry gets the text from registry_text, which writes the CurrentVersion key
// first and then the generator keys through add_generator_key; hex_utf16 prepares raw data that a
// test can store in a GeneratorKey. The prefix below opens a bracket, which its users close after
// the key name.
constexpr const char* kQuillon = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZANDOVER\\Quillon\\";

void add_generator_key(std::string& text, const char* key, const GeneratorKey& generator) {
    if (!generator.present) return;
    text += std::string("\n") + kQuillon + key + "]\n";
    // Raw data wins over a name and is written as it stands, such as dword:0000006c; with neither,
    // the key exists without a value.
    if (generator.data) {
        text += "\"CodeGeneratorName\"=" + *generator.data + "\n";
    } else if (generator.name) {
        text += "\"CodeGeneratorName\"=" + kx::test::reg_string(*generator.name) + "\n";
    }
}

}  // namespace

std::string install_path() { return kx::test::short_install_path(directory()); }

std::string registry_text(const Registry& registry) {
    std::string text = "Windows Registry Editor Version 5.00\n";
    if (registry.current_version) {
        text += std::string("\n") + kQuillon + "CurrentVersion]\n";
        if (registry.install_path) {
            text += "\"InstallPath\"=" + kx::test::reg_string(*registry.install_path) + "\n";
        }
    }
    add_generator_key(text, "CodeGeneratorW", registry.main);
    add_generator_key(text, "CodeGeneratorWPKT", registry.pkt);
    add_generator_key(text, "CodeGeneratorWTL", registry.tl);
    return text;
}

void use_registry(const Registry& registry) {
    if (kx_registry_use_text(registry_text(registry).c_str()) != 0) {
        throw std::runtime_error("fakegen: the platform refused the registry text");
    }
}

// The low byte comes first, so U+0041 gives hex:41,00. No terminator is added, and empty input
// gives just the prefix.
std::string hex_utf16(std::u16string_view units) {
    std::string text = "hex:";
    char byte[4];
    for (const char16_t unit : units) {
        for (const unsigned value : {unit & 0xFFu, unsigned{unit} >> 8}) {
            std::snprintf(byte, sizeof byte, "%02x,", value);
            text += byte;
        }
    }
    if (!units.empty()) text.pop_back();  // the last comma
    return text;
}

}  // namespace fakegen
