/*
 * Registers the shared command-line options with CLI11, which writes parsed values straight into
 * the ProgramOptions passed in, so that object must outlive the parsing.
 */
#include "frontend/program_options.h"

#include <CLI/CLI.hpp>

#include "sim/start_in_option.h"
#include "worker/line_state.h"

namespace varnholt {

void AddSimulateOptions(CLI::App& app, ProgramOptions& options) {
    CLI::Option* simulate =
        app.add_flag("--simulate", options.simulate,
                     "upgrade a simulated modem inside this process instead of a real one");
    // Giving this option without --simulate is a parse error, because of needs.
    sim::AddStartInOption(app, options.startIn,
                          "with --simulate: the simulated modem starts as an upgrade cut off "
                          "half-way leaves it, in dload (the boot loader's download mode) or "
                          "programmer (the flash programmer), or in firmware (the default)")
        ->needs(simulate);
}

void AddLinesOption(CLI::App& app, ProgramOptions& options) {
    app.add_option("--lines", options.lines,
                   "how many lines run at once, each with a modem of its own and a status row: "
                   "1 (the default) to 8")
        ->check(CLI::Validator(
            [](const std::string& text) {
                // A validator answers with an empty string to accept and with a message to refuse.
                // Text that is no number fails the cast first; "0" fails the lower bound and "9"
                // the upper one.
                int lines = 0;
                return CLI::detail::lexical_cast(text, lines) && lines >= 1 && lines <= kLineCount
                           ? std::string()
                           : "the number of lines must be 1 to 8, not " + text;
            },
            "1..8"));
}

}  // namespace varnholt
