// info: what the run would use, as item/value rows. Exits 2 when the set-up
// is not complete (handshake failed, or the generator the CPU type selects
// cannot be loaded), after printing everything it found.
#include <string>

#include "commands.hpp"
#include "exit_status.hpp"
#include "row_writer.hpp"
#include "setup.hpp"
#include "system.hpp"
#include "terminal_layout.hpp"
#include "versions.hpp"

namespace kxcli {
namespace {

// InfoRows::add fills its cells in this order.
constexpr ColumnSpec kInfoColumns[] = {{Column::Input, "item"}, {Column::Text, "value"}};

// Keys without a case of their own, kUnknownHandshakeKey among them, share the last name.
std::string_view handshake_item(std::uint32_t key) {
    switch (key) {
    case KXCPU_HANDSHAKE_KEY_IDENTIFY: return "handshake.identify";
    case KXCPU_HANDSHAKE_KEY_INTERFACE: return "handshake.interface";
    case KXCPU_HANDSHAKE_KEY_RECORDS: return "handshake.records";
    }
    return "handshake.unknown_key";
}

// An unknown key is answered by leaving the record alone.
std::string_view handshake_state(const HandshakeCheck& check) {
    // For this key, answered means that the check came out well, not that the plug-in replied.
    if (check.key == kUnknownHandshakeKey) return check.answered ? "left the record alone" : "wrote into the record";
    return check.answered ? "answered" : "not answered";
}

// Puts an item name before each value and passes the pair on as a row. It keeps a reference, so
// the writer has to outlive it.
class InfoRows {
public:
    explicit InfoRows(RowWriter& writer) : writer_(writer) {}

    void add(std::string_view item, Cell value) {
        const Cell cells[] = {Cell::of_text(item), value};
        writer_.write(cells);
    }
    // Lets std::string values be passed without building a Cell; values held as string views are
    // turned into strings by the caller to get here.
    void add(std::string_view item, const std::string& text) { add(item, Cell::of_text(text)); }

private:
    RowWriter& writer_;
};

}  // namespace

int run_info(const CommandOptions& options) {
    const Setup setup(options.setup, {.require_generator = false, .require_handshake = false});
    const RegistryReport& registry = setup.registry();
    const CpuSession& session = setup.session();
    const GeneratorKind selected = generator_for_cpu_type(options.setup.cpu_type);

    OutputBuffer out(system::kStandardOutput);
    const std::unique_ptr<RowWriter> writer = make_row_writer(options.format, kInfoColumns, out, terminal_layout());
    InfoRows rows(*writer);
    rows.add("version", std::string(KXCPU_VERSION));
    rows.add("platform.version", std::string(kx_platform_version()));
    rows.add("plugin", setup.plugin().path());
    rows.add("plugin.version", library_version(setup.plugin().path()));
    rows.add("model", std::string(session.model().name) + " (" + std::string(session.model().factory_name) + ")");
    for (const HandshakeCheck& check : setup.handshake())
        rows.add(handshake_item(check.key), Cell::of_text(handshake_state(check)));
    rows.add("registry", registry.source.empty()       ? std::string("(in-memory store)")
                         : registry.source_readable ? registry.source
                                                    : registry.source + " (not found)");
    rows.add("registry.status", registry_setup(registry));
    for (const kx_reg_skipped_line& skipped : registry.skipped)
        rows.add("registry.skipped", "line " + std::to_string(skipped.line) + ": " + skipped.reason);
    if (registry.skipped_count > registry.skipped.size())
        rows.add("registry.skipped",
                 std::to_string(registry.skipped_count - registry.skipped.size()) + " more lines");
    rows.add("install_path", registry.install_path ? Cell::of_text(*registry.install_path) : Cell::null());
    for (const GeneratorEntry& entry : registry.generators) {
        const std::string item = "generator." + std::string(entry.key->label);
        rows.add(item, entry.name ? Cell::of_text(entry.path) : Cell::null());
        rows.add(item + ".status", entry.loads ? std::string("loads") : entry.problem);
        rows.add(item + ".version", entry.loads ? Cell::of_text(library_version(entry.path)) : Cell::null());
    }
    rows.add("cpu_type", Cell::of_hex(options.setup.cpu_type, 8));
    rows.add("selected_generator", std::string(generator_key(selected).label));
    const GeneratorEntry& selected_entry = registry.generators[static_cast<std::size_t>(selected)];
    const std::string object_status =
        !setup.device_check_table_made()                        ? std::string()
        : setup.object_generator() == ObjectGenerator::InUse ? std::string("in use by the CPU object")
        : selected_entry.loads                               ? object_generator_problem(setup.object_generator())
                                                             : "the CPU object has none: " + selected_entry.problem;
    rows.add("selected_generator.status", object_status.empty() ? Cell::null() : Cell::of_text(object_status));
    rows.add("parameter_block_bytes", Cell::of_unsigned(setup.parameter_block().size_bytes()));
    if (setup.device_check_table_made()) {
        const PluginApi& api = session.api();
        rows.add("device_check_table_size", Cell::of_unsigned(api.DevicePointTableSizeGet(session.cpu())));
        rows.add("nop_code", Cell::of_hex(api.GetNopCodeData(session.cpu()), 8));
    } else {
        rows.add("device_check_table_size", Cell::null());
        rows.add("nop_code", Cell::null());
    }
    writer->finish();
    out.flush();

    CpuSession::require_handshake(setup.handshake());
    require_generator(registry, selected);
    if (setup.device_check_table_made() && setup.object_generator() != ObjectGenerator::InUse)
        throw SetupError(object_generator_problem(setup.object_generator()));
    return kAllConverted;
}

// Lists the built-in model table without creating a Setup, so unlike run_info it goes through none
// of the set-up checks.
int run_models(const CommandOptions& options) {
    static constexpr ColumnSpec kColumns[] = {{Column::Input, "model"},
                                              {Column::Text, "class"},
                                              {Column::ResultText, "factory"},
                                              {Column::Number, "ext_file_register_block_limit", true, true},
                                              {Column::Points, "file_register_point_limit", true, true}};
    OutputBuffer out(system::kStandardOutput);
    const std::unique_ptr<RowWriter> writer = make_row_writer(options.format, kColumns, out, terminal_layout());
    for (const Model& model : kModels) {
        // The cells have to follow the order of kColumns, which gives them their headings.
        const Cell cells[] = {Cell::of_text(model.name), Cell::of_text(model.class_name),
                              Cell::of_text(model.factory_name),
                              Cell::of_signed(model.ext_file_register_block_limit),
                              Cell::of_signed(model.file_register_point_limit)};
        writer->write(cells);
    }
    // The writer finishes first, so that whatever it still adds to out is included in the flush.
    writer->finish();
    out.flush();
    return kAllConverted;
}

}  // namespace kxcli
