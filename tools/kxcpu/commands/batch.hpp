// One pass over the designations: convert each, write its row.
#ifndef KXCPU_CLI_BATCH_HPP
#define KXCPU_CLI_BATCH_HPP

#include "commands/conversions.hpp"
#include "input/designation_input.hpp"
#include "options.hpp"
#include "output/output_buffer.hpp"
#include "output/row_writer.hpp"

namespace kxcli {

// kAllConverted, or kSomeRefused when a line was refused by the plug-in or
// never reached it. only_failures: rows for those lines alone.
int run_batch(Conversion& conversion, DesignationInput& input, OutputFormat format, OutputBuffer& out,
              const WriterOptions& options = {}, bool only_failures = false);

}  // namespace kxcli

#endif  // KXCPU_CLI_BATCH_HPP
