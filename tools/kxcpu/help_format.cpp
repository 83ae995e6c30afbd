/*
 * Supplies the pieces from which CLI11's make_help builds the help text. Options and subcommands
 * go through two_columns, the description and the footer through wrapped_paragraphs, and both rely
 * on wrapped() for the line breaks. wrapped() leaves the last line open, so its callers add the
 * final line break.
 */
#include "help_format.hpp"

namespace kxcli {
namespace {

constexpr std::size_t kNameColumn = 26; // where descriptions start

// A name and its description in two columns; the description on the next
// line when the name fills its column.
std::string two_columns(const std::string& name, const std::string& description) {
    std::string line = "  " + name;
    if (description.empty()) return line + "\n";
    if (line.size() + 2 > kNameColumn)
        (line += '\n').append(kNameColumn, ' ');
    else
        line.append(kNameColumn - line.size(), ' ');
    return line + wrapped(description, kNameColumn) + "\n";
}

// Paragraphs (separated by a line break) wrapped one by one.
std::string wrapped_paragraphs(const std::string& text) {
    std::string out;
    std::string_view rest = text;
    while (!rest.empty()) {
        // An empty paragraph comes out as a blank line, while a line break at the very end of text
        // adds none.
        const std::size_t end = rest.find('\n');
        out += wrapped(rest.substr(0, end), 0) + "\n";
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return out;
}

}  // namespace

// Fills each line with as many words as fit. Blanks in a row count as one, since the empty words
// between them are skipped.
std::string wrapped(std::string_view text, std::size_t indent, std::size_t width) {
    std::string out;
    std::size_t column = indent;
    bool line_start = true;
    while (!text.empty()) {
        const std::size_t space = text.find(' ');
        const std::string_view word = text.substr(0, space);
        text.remove_prefix(space == std::string_view::npos ? text.size() : space + 1);
        if (word.empty()) continue;
        // With width 80 and column 78, a word of one character still fits and one of two moves
        // down. At a line start no break is made, so an overlong word cannot cause an empty line.
        if (!line_start && column + 1 + word.size() > width) {
            (out += '\n').append(indent, ' ');
            column = indent;
            line_start = true;
        }
        if (!line_start) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        line_start = false;
    }
    return out;
}

HelpFormatter::HelpFormatter() {
    // The first text is the key CLI11 looks up, so it has to keep CLI11's spelling; the second is
    // what is shown.
    label("SUBCOMMAND", "COMMAND");
    label("Positionals", "Arguments");
}

std::string HelpFormatter::make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const {
    // One blank line between parts, where CLI11 leaves one or two.
    std::string help = Formatter::make_help(app, std::move(name), mode);
    // Each round removes one line break and searches again from the start, so longer runs also
    // shrink to two.
    for (std::size_t at; (at = help.find("\n\n\n")) != std::string::npos;) help.erase(at, 1);
    return help;
}

std::string HelpFormatter::make_option(const CLI::Option* option, bool positional) const {
    return two_columns(make_option_name(option, positional) + make_option_opts(option), make_option_desc(option));
}

std::string HelpFormatter::make_option_opts(const CLI::Option* option) const {
    // The blank belongs to the value text, so an option without one gets no stray blank after its
    // name.
    return option->get_option_text().empty() ? std::string() : " " + option->get_option_text();
}

std::string HelpFormatter::make_subcommand(const CLI::App* command) const {
    return two_columns(command->get_name(), command->get_description());
}

std::string HelpFormatter::make_description(const CLI::App* app) const {
    const std::string description = wrapped_paragraphs(app->get_description());
    // The added line break leaves a blank line below the description; an empty one adds nothing.
    return description.empty() ? description : description + "\n";
}

std::string HelpFormatter::make_footer(const CLI::App* app) const { return wrapped_paragraphs(app->get_footer()); }

}  // namespace kxcli
