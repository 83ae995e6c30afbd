// info: what the run would use, as item/value rows (JSON: one object). Exits 2 when the set-up
// is not complete (handshake failed, or the generator the CPU type selects
// cannot be loaded), after printing everything it found.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "commands.hpp"
#include "exit_status.hpp"
#include "output/json_text.hpp"
#include "output/number_text.hpp"
#include "output/row_writer.hpp"
#include "setup/setup.hpp"
#include "system/system.hpp"
#include "output/terminal_layout.hpp"
#include "setup/versions.hpp"

namespace kxcli {
namespace {

constexpr ColumnSpec kInfoColumns[] = {{Column::Input, "item"}, {Column::Text, "value"}};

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
    if (check.key == kUnknownHandshakeKey) return check.answered ? "left the record alone" : "wrote into the record";
    return check.answered ? "answered" : "not answered";
}

// The items of info: rows of the table and of CSV, or one JSON object in
// which a dotted item nests (plugin.version is {"plugin":{"version":...}})
// and a repeated one is an array, so that `jq .plugin.version` works. Items
// of a group come one after the other.
class InfoItems {
public:
    InfoItems(OutputFormat format, OutputBuffer& out) : out_(out) {
        if (format != OutputFormat::Json) writer_ = make_row_writer(format, kInfoColumns, out, terminal_layout());
    }

    void add(std::string_view item, Cell value) {
        if (writer_) {
            const Cell cells[] = {Cell::of_text(item), value};
            return writer_->write(cells);
        }
        std::string text;
        switch (value.kind) {
        case Cell::Kind::Null: text = "null"; break;
        case Cell::Kind::Text: append_json_string(text, value.text()); break;
        case Cell::Kind::Unsigned:
        case Cell::Kind::Signed: text = number_.of(value); break;
        case Cell::Kind::Hex:
        case Cell::Kind::Record: append_json_string(text, number_.of(value)); break;
        }
        items_.push_back({std::string(item), std::move(text)});
    }
    void add(std::string_view item, const std::string& text) { add(item, Cell::of_text(text)); }

    void finish() {
        if (writer_) return writer_->finish();
        std::string json = "{";
        std::vector<std::string_view> open; // the groups the last item lay in
        std::vector<bool> empty = {true};   // of each object still open
        const auto member = [&](std::string_view key) {
            if (!empty.back()) json += ',';
            empty.back() = false;
            append_json_string(json, key);
            json += ':';
        };
        for (std::size_t i = 0; i < items_.size();) {
            std::vector<std::string_view> groups = split(items_[i].first);
            const std::string_view name = groups.back();
            groups.pop_back();
            std::size_t shared = 0;
            while (shared < open.size() && shared < groups.size() && open[shared] == groups[shared]) ++shared;
            for (; open.size() > shared; open.pop_back(), empty.pop_back()) json += '}';
            for (std::size_t g = shared; g < groups.size(); ++g, empty.push_back(true)) {
                member(groups[g]);
                json += '{';
                open.push_back(groups[g]);
            }
            member(name);
            std::size_t end = i + 1;
            while (end < items_.size() && items_[end].first == items_[i].first) ++end;
            if (end - i > 1) json += '[';
            for (std::size_t k = i; k < end; ++k) (json += k > i ? "," : "") += items_[k].second;
            if (end - i > 1) json += ']';
            i = end;
        }
        json.append(open.size(), '}');
        json += "}\n";
        out_.append(json);
    }

private:
    static std::vector<std::string_view> split(std::string_view item) {
        std::vector<std::string_view> parts;
        for (std::size_t dot; (dot = item.find('.')) != std::string_view::npos; item.remove_prefix(dot + 1))
            parts.push_back(item.substr(0, dot));
        parts.push_back(item);
        return parts;
    }

    OutputBuffer& out_;
    std::unique_ptr<RowWriter> writer_;
    std::vector<std::pair<std::string, std::string>> items_; // item and its JSON value
    NumberText number_;
};

}  // namespace

int run_info(const CommandOptions& options) {
    const Setup setup(options.setup, {.require_generator = false, .require_handshake = false});
    const RegistryReport& registry = setup.registry();
    const CpuSession& session = setup.session();
    const GeneratorKind selected = generator_for_cpu_type(options.setup.cpu_type);

    OutputBuffer out(system::kStandardOutput);
    InfoItems rows(options.format, out);
    rows.add("version", std::string(KXCPU_VERSION));
    rows.add("platform.version", std::string(kx_platform_version()));
    rows.add("plugin.path", setup.plugin().path());
    rows.add("plugin.version", library_version(setup.plugin().path()));
    rows.add("model", std::string(session.model().name) + " (" + std::string(session.model().factory_name) + ")");
    for (const HandshakeCheck& check : setup.handshake())
        rows.add(handshake_item(check.key), Cell::of_text(handshake_state(check)));
    rows.add("registry.source", registry.source.empty()       ? std::string("(in-memory store)")
                         : registry.source_readable ? registry.source
                                                    : registry.source + " (not found)");
    rows.add("registry.status", registry_setup(registry));
    for (std::size_t i = 0; i < registry.skipped.size(); ++i) {
        const std::string& file = registry.skipped_files[i];
        rows.add("registry.skipped", (file.empty() || file == registry.source ? std::string() : file + ": ") + "line " +
                                         std::to_string(registry.skipped[i].line) + ": " + registry.skipped[i].reason);
    }
    if (registry.skipped_count > registry.skipped.size())
        rows.add("registry.skipped",
                 std::to_string(registry.skipped_count - registry.skipped.size()) + " more lines");
    rows.add("install_path", registry.install_path ? Cell::of_text(*registry.install_path) : Cell::null());
    // Which file or fragment set each value (a .reg store only).
    const auto add_file = [&rows](const std::string& item, const std::string& file) {
        if (!file.empty()) rows.add(item + ".file", file);
    };
    rows.add("install_path_file",
             registry.install_path_file.empty() ? Cell::null() : Cell::of_text(registry.install_path_file));
    for (const GeneratorEntry& entry : registry.generators) {
        const std::string item = "generator." + std::string(entry.key->label);
        rows.add(item + ".path", entry.name ? Cell::of_text(entry.path) : Cell::null());
        add_file(item, entry.name_file);
        rows.add(item + ".status", entry.loads ? std::string("loads") : entry.problem);
        rows.add(item + ".version", entry.loads ? Cell::of_text(library_version(entry.path)) : Cell::null());
    }
    rows.add("cpu_type", Cell::of_hex(options.setup.cpu_type, 8));
    rows.add("selected_generator.name", std::string(generator_key(selected).label));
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
    rows.finish();
    out.flush();

    CpuSession::require_handshake(setup.handshake());
    require_generator(registry, selected);
    if (setup.device_check_table_made() && setup.object_generator() != ObjectGenerator::InUse)
        throw SetupError(object_generator_problem(setup.object_generator()));
    return kAllConverted;
}

int run_models(const CommandOptions& options) {
    static constexpr ColumnSpec kColumns[] = {{Column::Input, "model"},
                                              {Column::Text, "class"},
                                              {Column::ResultText, "factory"},
                                              {Column::Number, "ext_file_register_block_limit", true, true},
                                              {Column::Points, "file_register_point_limit", true, true}};
    OutputBuffer out(system::kStandardOutput);
    const std::unique_ptr<RowWriter> writer = make_row_writer(options.format, kColumns, out, terminal_layout());
    for (const Model& model : kModels) {
        const Cell cells[] = {Cell::of_text(model.name), Cell::of_text(model.class_name),
                              Cell::of_text(model.factory_name),
                              Cell::of_signed(model.ext_file_register_block_limit),
                              Cell::of_signed(model.file_register_point_limit)};
        writer->write(cells);
    }
    writer->finish();
    out.flush();
    return kAllConverted;
}

}  // namespace kxcli
