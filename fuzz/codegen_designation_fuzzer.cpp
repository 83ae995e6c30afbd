// Fuzzes the reference code generator's designation grammar: any text buffer
// and any record. Every text that parses must round-trip, and every record
// that has a text must come back from it.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "designation_parser.hpp"
#include "designation_writer.hpp"
#include "generator.hpp"

using namespace kx::codegen;

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

// The record's text parses back to the record (prefix marks aside).
void check_text_of(const Generator& generator, const EDevCode& record) {
    char16_t text[kReverseTextUnits];
    if (generator.edevcode_to_text(&record, text) != 0) return;
    std::u16string_view view;
    require(text_in_buffer(text, view) == 0);
    EDevCode again{};
    require(parse_designation(view, again) == 0);
    const EDevCode plain = without_prefix_marks(record);
    require(std::memcmp(&again, &plain, sizeof again) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Generator generator = [] {
        Generator g;
        g.open(0x41, nullptr, 0);
        return g;
    }();

    // The whole input as the plug-in's 100-unit text buffer, NUL or not.
    char16_t buffer[kTextBufferUnits] = {};
    std::memcpy(buffer, data, size < sizeof buffer ? size : sizeof buffer);
    EDevCode record{};
    const std::uint32_t parsed = generator.text_to_edevcode(buffer, &record);
    // The one-pass parse of the buffer answers as the two steps would.
    std::u16string_view view;
    EDevCode stepwise{};
    const std::uint32_t in_buffer = text_in_buffer(buffer, view);
    require(parsed == (in_buffer != 0 ? in_buffer : parse_designation(view, stepwise)));
    require(std::memcmp(&record, &stepwise, sizeof record) == 0);
    if (parsed == 0) {
        check_text_of(generator, record);
        std::int16_t kind = 0, detail = 0;
        require(generator.edevice_kind_detail(&record, &kind, &detail) == 0);
        require(detail >= 2 && detail <= 6);
        std::uint16_t flag = 0;
        require(generator.edevice_range(&record, &flag) == 0);
        require(generator.monitor_sequence(&record, 1) == 0);
    }

    // The first 16 bytes as a record.
    if (size >= sizeof(EDevCode)) {
        std::memcpy(&record, data, sizeof record);
        check_text_of(generator, record);
    }
    return 0;
}
