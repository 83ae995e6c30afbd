// The help kxcpu prints: CLI11's layout, wrapped to 80 columns, each option
// shown with the text of its value alone (no validator or exclusion notes).
#ifndef KXCPU_CLI_HELP_FORMAT_HPP
#define KXCPU_CLI_HELP_FORMAT_HPP

#include <CLI/CLI.hpp>

#include <string>
#include <string_view>

namespace kxcli {

inline constexpr std::size_t kHelpWidth = 80;

// text in lines of at most width columns (a longer word stands alone), each
// after indent blanks but the first, which follows what stands before it.
std::string wrapped(std::string_view text, std::size_t indent, std::size_t width = kHelpWidth);

class HelpFormatter final : public CLI::Formatter {
public:
    HelpFormatter();

    std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const override;
    std::string make_option(const CLI::Option* option, bool positional) const override;
    std::string make_option_opts(const CLI::Option* option) const override;
    std::string make_subcommand(const CLI::App* command) const override;
    std::string make_description(const CLI::App* app) const override;
    std::string make_footer(const CLI::App* app) const override;
};

}  // namespace kxcli

#endif  // KXCPU_CLI_HELP_FORMAT_HPP
