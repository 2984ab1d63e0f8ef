#pragma once

#include <CLI/CLI.hpp>

#include <map>
#include <string>

#include "sim/modem_config.h"

namespace varnholt::sim {

// --start-in, the same in varnholt-sim and in the program's own simulated modem: where the modem
// starts, by the names firmware, dload and programmer.
inline CLI::Option* AddStartInOption(CLI::App& app, StartIn& startIn, const std::string& help) {
    return app.add_option("--start-in", startIn, help)
        ->transform(CLI::CheckedTransformer(
                        std::map<std::string, StartIn>{{"firmware", StartIn::Firmware},
                                                       {"dload", StartIn::Download},
                                                       {"programmer", StartIn::Programmer}})
                        .description(""))
        ->option_text("firmware|dload|programmer");
}

}  // namespace varnholt::sim
