#include "output/terminal_layout.hpp"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace kxcli {
namespace {

constexpr std::size_t kDefaultWidth = 80;

bool set(const char* variable) { return variable != nullptr && *variable != '\0'; }

}  // namespace

TableLayout layout_for(const system::Terminal& terminal, const char* no_color, const char* columns,
                       const char* term) noexcept {
    if (!terminal.is_terminal) return {};
    TableLayout layout;
    layout.width = terminal.width;
    if (layout.width == 0 && set(columns)) {
        const std::string_view text = columns;
        std::size_t width = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), width);
        if (error == std::errc() && end == text.data() + text.size()) layout.width = width;
    }
    if (layout.width == 0) layout.width = kDefaultWidth;
    layout.colour = terminal.colour && !set(no_color) && !(term != nullptr && std::string_view(term) == "dumb");
    return layout;
}

TableLayout terminal_layout() {
    return layout_for(system::standard_output_terminal(), std::getenv("NO_COLOR"), std::getenv("COLUMNS"),
                      std::getenv("TERM"));
}

}  // namespace kxcli
