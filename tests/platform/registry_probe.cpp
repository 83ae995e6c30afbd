// Reads one value the way a plug-in would and prints what it found and which
// registry file was read, so that a test can run it in a fresh process with an
// environment of its choice.
//   kxplatform_registry_probe [--use-file PATH | --use-text TEXT]
// prints "source=<kx_registry_source()>" and "value=<HKLM\SOFTWARE\Acme\Tool
// "Path" as UTF-8>" (or "value=<open N>", "value=<query N>").
#include <cstdio>
#include <cstring>
#include <string>

#include "binary_stdout.hpp"
#include "kxplatform.h"
#include "kxplatform.hpp"

namespace {

std::string read_path_value() {
    kx_reg_key key = nullptr;
    const long opened = kx_reg_open_key(KX_HKEY_LOCAL_MACHINE, u"SOFTWARE\\Acme\\Tool", &key);
    if (opened != KX_REG_OK) return "<open " + std::to_string(opened) + ">";
    const kx::RegKey owned(key);
    char16_t buffer[128];
    std::uint32_t bytes = sizeof buffer;
    const long queried = kx_reg_query_value(key, u"Path", nullptr, buffer, &bytes);
    if (queried != KX_REG_OK) return "<query " + std::to_string(queried) + ">";
    return kx::WString::from_utf16({buffer, bytes / 2 - 1}).to_utf8();
}

}  // namespace

int main(int argc, char** argv) {
    kx::test::make_stdout_binary();  // the test compares the bytes
    const char* before = kx_registry_source();
    if (argc == 3 && std::strcmp(argv[1], "--use-file") == 0) {
        if (kx_registry_use_file(argv[2]) != 0) return 2;
    } else if (argc == 3 && std::strcmp(argv[1], "--use-text") == 0) {
        if (kx_registry_use_text(argv[2]) != 0) return 2;
    } else if (argc != 1) {
        return 3;
    }
    const std::string value = read_path_value();
    const char* source = kx_registry_source();
    std::printf("before=%s\nsource=%s\nvalue=%s\n", before == nullptr ? "(null)" : before,
                source == nullptr ? "(null)" : source, value.c_str());
    return 0;
}
