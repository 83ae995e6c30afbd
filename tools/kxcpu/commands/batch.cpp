#include "commands/batch.hpp"

#include <vector>

#include "output/atomic_file.hpp"
#include "commands.hpp"
#include "exit_status.hpp"
#include "output/row_writer.hpp"
#include "setup/setup.hpp"
#include "system/system.hpp"
#include "output/terminal_layout.hpp"

namespace kxcli {
namespace {

// The next designation. When reading --input fails in the middle of a batch,
// the rows converted before are written all the same (the table holds up to
// a block of them) before the error ends the run; should writing fail too,
// the read's error is the one reported.
bool next_designation(DesignationInput& input, Designation& designation, RowWriter& writer, OutputBuffer& out) {
    try {
        return input.next(designation);
    } catch (const SetupError&) {
        try {
            writer.finish();
            out.flush();
        } catch (...) {
        }
        throw;
    }
}

}  // namespace

int run_batch(Conversion& conversion, DesignationInput& input, OutputFormat format, OutputBuffer& out,
              const WriterOptions& options, bool only_failures) {
    // The command's columns, then the input's own (--column), which the table leaves out.
    std::vector<ColumnSpec> columns(conversion.columns().begin(), conversion.columns().end());
    const std::span<const std::string> extra_keys = input.extra_keys();
    for (std::size_t i = 0; i < extra_keys.size(); ++i)
        columns.push_back({.id = Column::Extra, .key = extra_keys[i], .in_table = false,
                           .extra = static_cast<std::uint16_t>(i)});
    const std::unique_ptr<RowWriter> writer = make_row_writer(format, columns, out, options);
    Row row;
    Designation designation;
    bool refused = false;
    while (next_designation(input, designation, *writer, out)) {
        row.clear(designation.line, designation.text);
        row.problem = designation.problem;
        row.extras = designation.extras;
        if (row.problem.empty() && !conversion.convert(designation.text, row)) continue;
        refused = refused || !row.converted();
        if (!only_failures || !row.converted()) writer->write(row);
    }
    writer->finish();
    out.flush();
    return refused ? kSomeRefused : kAllConverted;
}

int run_batch_command(BatchCommand command, const CommandOptions& options) {
    DesignationInput input(options.input);
    const Setup setup(options.setup, {.require_generator = command != BatchCommand::Radix});
    const CpuSession& session = setup.session();
    std::unique_ptr<Conversion> conversion;
    switch (command) {
    case BatchCommand::Convert: conversion = make_convert(session, options.conversion); break;
    case BatchCommand::Check: conversion = make_check(session, options.conversion); break;
    case BatchCommand::Size: conversion = make_size(session); break;
    case BatchCommand::Text: conversion = make_text(session); break;
    case BatchCommand::Radix: conversion = make_radix(session, options.radix); break;
    }
    const GeneratorKind selected = generator_for_cpu_type(options.setup.cpu_type);
    conversion->set_reference_grammar(uses_reference_generator(setup.registry(), selected));
    const OutputOptions& output = options.output;
    if (output.file.empty()) {
        OutputBuffer out(system::kStandardOutput);
        return run_batch(*conversion, input, options.format, out, {terminal_layout(), output.header},
                         output.only_failures);
    }
    AtomicFile file(output.file, "the output file");
    int status = kAllConverted;
    {
        OutputBuffer out(file.fd());
        status = run_batch(*conversion, input, options.format, out, {TableLayout{}, output.header},
                           output.only_failures);
    }
    file.commit();
    return status;
}

}  // namespace kxcli
