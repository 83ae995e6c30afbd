// A host of the plug-in in C++, through kxcpu.hpp: loads the plug-in (the
// installed one, or the one named), checks the handshake, creates a series
// CPU object, builds its device check table, then converts, check-converts
// and turns back into text each designation.
//
//   host_cpp [--plugin PATH] [DESIGNATION...]
//
// Exit status: 0 every designation converted, 1 one was refused, 2 the
// plug-in cannot be used.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "kxcpu.hpp"

namespace {

void print_result(const char* what, kxcpu::Result result) {
    const char* meaning = kxcpu::meaning(result);
    std::printf("  %s: 0x%08X %s\n", what, static_cast<unsigned>(result),
                meaning != nullptr ? meaning : "(a code of the code generator library)");
}

bool show(kxcpu::Cpu& cpu, const char* designation) {
    std::printf("%s\n", designation);
    const kxcpu::Conversion converted = cpu.convert(designation);
    if (converted.result != kxcpu::Result::KXCPU_OK) {
        print_result("convert", converted.result);
        return false;
    }
    std::printf("  record: device code 0x%02X, number %u; access size %u, address word %u\n",
                converted.record.DeviceCode, static_cast<unsigned>(converted.record.DeviceNumber),
                static_cast<unsigned>(converted.access_size), static_cast<unsigned>(converted.address_word));

    const kxcpu::Checked checked = cpu.check(designation);
    if (checked.result == kxcpu::Result::KXCPU_OK)
        std::printf("  type text: %s, radix %u\n", checked.text.to_utf8().c_str(),
                    static_cast<unsigned>(checked.radix));
    else
        print_result("check", checked.result);

    const kxcpu::DetailConversion detail = cpu.convert_detail(designation);
    const kxcpu::TextAnswer text = cpu.to_text(detail.record);
    if (text.result != kxcpu::Result::KXCPU_OK) {
        print_result("to_text", text.result);
        return false;
    }
    std::printf("  back to text: %s\n", text.text.to_utf8().c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string plugin_path;
    std::vector<const char*> designations;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--plugin") == 0 && i + 1 < argc)
            plugin_path = argv[++i];
        else
            designations.push_back(argv[i]);
    }
    if (designations.empty()) designations = {"D100", "W1A", "U3E0\\G10"};
    try {
        const kxcpu::Plugin plugin = plugin_path.empty() ? kxcpu::Plugin() : kxcpu::Plugin(plugin_path);
        kxcpu::Cpu cpu = plugin.create(kxcpu::Model::VA);
        std::uint8_t record[KXCPU_HANDSHAKE_RECORD_BYTES] = {};
        cpu.set_cpu_data(KXCPU_HANDSHAKE_KEY_IDENTIFY, record);
        if (!kxcpu_handshake_matches(KXCPU_HANDSHAKE_KEY_IDENTIFY, record)) {
            std::fprintf(stderr, "host_cpp: the plug-in does not answer the handshake\n");
            return 2;
        }
        cpu.make_check_table(nullptr, 0x201);  // no parameter block; a CPU type of the main generator
        bool all = true;
        for (const char* designation : designations) all = show(cpu, designation) && all;
        return all ? 0 : 1;
    } catch (const kxcpu::LoadError& error) {
        std::fprintf(stderr, "host_cpp: %s\n", error.what());
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "host_cpp: %s\n", error.what());
        return 2;
    }
}
