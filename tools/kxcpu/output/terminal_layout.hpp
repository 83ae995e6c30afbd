// How the table of a run fits standard output: a terminal's width and
// colour, or, for a pipe or a file, no limits, so that they get the table as
// it always is.
#ifndef KXCPU_CLI_TERMINAL_LAYOUT_HPP
#define KXCPU_CLI_TERMINAL_LAYOUT_HPP

#include "output/row_writer.hpp"
#include "system/system.hpp"

namespace kxcli {

TableLayout terminal_layout();

// The choice apart from the system: a terminal's own width, else $COLUMNS,
// else 80; colour unless NO_COLOR is set to anything but the empty text or
// TERM is "dumb". no_color, columns and term may be null (not set).
TableLayout layout_for(const system::Terminal& terminal, const char* no_color, const char* columns,
                       const char* term) noexcept;

}  // namespace kxcli

#endif  // KXCPU_CLI_TERMINAL_LAYOUT_HPP
