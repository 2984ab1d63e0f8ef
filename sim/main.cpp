// varnholt-sim: simulated modems on pseudo-terminals, for the tool to upgrade across processes.
#include <CLI/CLI.hpp>

#include <signal.h>
#include <sys/prctl.h>

#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/embedded_resource_source.h"
#include "platform/memory_registry.h"
#include "platform/new_file.h"
#include "platform/posix/posix_single_instance.h"
#include "platform/posix/state_folder.h"
#include "platform/real_clock.h"
#include "sim/modem_bus.h"
#include "sim/modem_memory_folder.h"
#include "sim/modem_report_text.h"
#include "sim/modem_verdict.h"
#include "sim/port_plan.h"
#include "sim/pty_transport.h"
#include "sim/start_in_option.h"

namespace {

using namespace varnholt;
using namespace varnholt::sim;

// Set in the signal handler and tested by the main loop; volatile sig_atomic_t is a type the
// language lets a handler store to.
volatile sig_atomic_t stopRequested = 0;

// Only sets the flag, because very little may be done inside a signal handler; unpublishing the
// ports and writing the report wait until main has left its loop.
void RequestStop(int) {
    stopRequested = 1;
}

// Reads a comma-separated list of item numbers. An empty list gives no items and a trailing comma
// is accepted, but an empty item in the middle, as in "22,,23", is an error.
std::vector<uint16_t> ParseItems(const std::string& list) {
    std::vector<uint16_t> items;
    std::stringstream stream(list);
    std::string item;
    while (std::getline(stream, item, ',')) {
        size_t used = 0;
        unsigned long id = 0;
        try {
            id = std::stoul(item, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        // "12x" fails because stoul used 2 of its 3 characters, and "x" fails because the catch
        // set used to 0. An empty item would pass that comparison as 0 of 0, hence its own test;
        // the last test keeps the cast below from cutting a number down to 16 bits.
        if (used != item.size() || item.empty() || id > 0xFFFF) {
            // ValidationError is a CLI::ParseError, so a bad list met inside main's parse block
            // ends as a usage error with exit code 2.
            throw CLI::ValidationError("NV item list", "not an NV item number: \"" + item + "\"");
        }
        items.push_back(static_cast<uint16_t>(id));
    }
    return items;
}

constexpr char kStateFolderLock[] = "varnholt-sim";

// What the command line fills in. The modem member is a template from which each modem's own
// config is made; the three item lists stay as text, because Population applies them to every
// modem's store anew.
struct Options {
    ModemConfig modem;
    int modems = 1;
    std::string state;
    std::string report;
    std::string inactive, readOnly, missing;
    std::vector<std::string> faults;
    bool factoryFresh = false;
};

// The NV items of a modem with the given identity, as the options shape them.
NvStore Population(const Options& options, const ModemConfig& modem) {
    NvStore store = DefaultNvStore(modem.imei, modem.esn);
    for (uint16_t item : ParseItems(options.inactive)) {
        store.Set(item, {store.Read(item).data, NvItem::Access::Inactive});
    }
    for (uint16_t item : ParseItems(options.readOnly)) {
        // An item the default store lacks is created with empty data so that it exists to refuse
        // writes; the contains test comes first because at() throws for an absent key.
        store.Set(item, {store.Items().contains(item) ? store.Items().at(item).data : NvBytes{},
                         NvItem::Access::ReadOnly});
    }
    // The missing list is applied last and by copying, so an item named there is gone even when
    // one of the two loops above has just set it.
    NvStore kept;
    const auto removed = ParseItems(options.missing);
    for (const auto& [item, value] : store.Items()) {
        if (std::find(removed.begin(), removed.end(), item) == removed.end()) {
            kept.Set(item, value);
        }
    }
    return kept;
}

}  // namespace

// Runs in a fixed order: options, lock on the state folder, modems, signal setup, serving loop,
// report, verdicts. It returns 0 after a requested stop, 2 for bad options and 1 for a failure
// later on.
int main(int argc, char** argv) {
    CLI::App app{
        "Simulated MSM6246 data-card modems on pseudo-terminals. Each modem publishes a DIAG and "
        "an AT port as <state>/ports/comN links and the drivers' registry entries in "
        "<state>/registry.reg, and runs until SIGINT or SIGTERM.",
        "varnholt-sim"};
    Options options;
    // The options write straight into this config, so a field whose option is not given keeps the
    // default it has in ModemConfig.
    ModemConfig& modem = options.modem;
    app.add_option("--images", modem.imageSet,
                   "image set folder that flashed images are compared against (default: the "
                   "generated image set this program carries)")
        ->check(CLI::ExistingDirectory);
    app.add_option("--modems", options.modems,
                   "number of modems; modem k gets the ports after those of modem k-1")
        ->check(CLI::Range(1, 8));
    app.add_option("--diag-port", modem.diagPort, "COM number of the first modem's DIAG port")
        ->check(CLI::Range(1, 255));
    app.add_option("--at-port", modem.atPort, "COM number of the first modem's AT port")
        ->check(CLI::Range(1, 255));
    // The option is kept because its count tells later whether a start mode was given, which the
    // value in modem.startIn alone cannot show.
    CLI::Option* startIn = AddStartInOption(
        app, modem.startIn,
        "start as an upgrade cut off half-way leaves a modem: firmware, dload (the boot "
        "loader's download mode) or programmer (the flash programmer); by default a modem "
        "starts as its flash lets it, in download mode when an upgrade was cut off writing it");
    app.add_flag("--factory-fresh", options.factoryFresh,
                 "forget the modems kept in the state folder and start factory-fresh ones, "
                 "shaped by the options; without it a modem kept there starts as it was left, "
                 "with its identity, flash and NV items, as after a power cut");
    app.add_flag("--renumber", modem.renumberOnRestart,
                 "come back from every restart under new COM numbers");
    app.add_option("--restart-ms", modem.restartMs, "time a restart keeps the ports away");
    app.add_option("--reply-latency-ms", modem.replyLatencyMs,
                   "time from a request to its reply (default 2)");
    app.add_option("--ready-after", modem.readyAfterPolls,
                   "readiness polls answered \"not ready\" first");
    app.add_option("--esn", modem.esn, "electronic serial number");
    // CLI11 takes an empty string from a check as success and any other text as the error message.
    app.add_option("--imei", modem.imei, "IMEI, 15 digits")->check([](const std::string& text) {
        return text.size() == 15 && text.find_first_not_of("0123456789") == std::string::npos
                   ? std::string()
                   : std::string("the IMEI must be 15 decimal digits");
    });
    app.add_option("--version", modem.factoryVersion, "factory firmware version");
    app.add_option("--build-id", modem.factoryBuildId, "factory extended build id");
    app.add_option("--spc", modem.serviceCode, "service programming code the modem accepts")
        ->check([](const std::string& text) {
            return text.size() == 6 && text.find_first_not_of("0123456789") == std::string::npos
                       ? std::string()
                       : std::string("the service programming code must be six decimal digits");
        });
    app.add_flag("--nv-needs-spc", modem.nvWriteNeedsServiceCode,
                 "refuse NV writes until the service programming code was sent");
    // The option is negative while the field is positive, so a callback clears echo instead of the
    // flag being bound to it.
    app.add_flag(
        "--no-echo", [&](int64_t) { modem.echo = false; }, "AT port echo off");
    app.add_flag("--diag-port-at", modem.diagPortStartsInAt,
                 "the DIAG port speaks AT after every start until AT$QCDMG switches it to DIAG");
    app.add_option("--diag-service", modem.diagService, "driver service of the DIAG port");
    app.add_option("--at-service", modem.atService, "driver service of the AT port");
    app.add_option("--nv-inactive", options.inactive, "NV items that read as not active (a,b,c)");
    app.add_option("--nv-readonly", options.readOnly, "NV items that refuse writes (a,b,c)");
    app.add_option("--nv-missing", options.missing, "NV items the modem does not hold (a,b,c)");
    app.add_option("--fault", options.faults,
                   "fault to inject, repeatable: kind[#item][@first[+times|*]|*]=action[:value[,"
                   "value2]], e.g. nvread#22@3=nvstatus:5, hello*=silence, "
                   "streamwrite@4=delay:3500, restart=neverreturn");
    app.add_option("--report", options.report,
                   "file that gets every modem's report when the program stops");
    app.add_option("--state", options.state,
                   "state folder (default $VARNHOLT_STATE_DIR, $XDG_STATE_HOME/varnholt or "
                   "~/.local/state/varnholt)");

    app.footer("Fault kinds: " + RequestKindNames() + ".\nFault actions: " + FaultActionNames() +
               ". Values are decimal or 0x hexadecimal: milliseconds for delay and split, the "
               "code for diagerror, nak, nvstatus, streamerror and checkresult, the DIAG and AT "
               "ports for renumber.");
    try {
        app.parse(argc, argv);
        // Run here so that a bad item list is reported as a usage error before the state folder is
        // touched; the loop below builds each modem's store again with that modem's own identity.
        modem.nv = Population(options, modem);
        // The range checks above see one option at a time and cannot find this. With DIAG port 5,
        // AT port 7 and two modems, modem 2 would take 7 and 9, and 7 is already modem 1's AT
        // port.
        const std::string clash = PortPlan{modem.diagPort, modem.atPort, options.modems}.Problem();
        if (!clash.empty()) {
            throw CLI::ValidationError(
                "--diag-port, --at-port",
                clash +
                    "; modem 1 takes the numbers as given, each further modem both "
                    "numbers 2 above the modem before it");
        }
        for (const std::string& text : options.faults) {
            auto fault = ParseFault(text);
            if (!fault) {
                throw CLI::ValidationError("--fault", "not a fault: \"" + text + "\"");
            }
            // A fault can be well formed and still never match a request; refusing it keeps a test
            // run from passing just because its fault did nothing.
            if (const std::string never = FaultNeverFires(*fault); !never.empty()) {
                throw CLI::ValidationError("--fault", "\"" + text + "\" can never fire: " + never);
            }
            modem.faults.push_back(*fault);
        }
    } catch (const CLI::CallForHelp& help) {
        // CallForHelp is itself a ParseError, so its handler has to stand before the general one,
        // or --help would end as an error with code 2.
        return app.exit(help);
    } catch (const CLI::ParseError& error) {
        std::cerr << "varnholt-sim: " << error.what() << "\nRun with --help for the options.\n";
        return 2;
    }

    const std::filesystem::path state =
        options.state.empty() ? StateFolder() : std::filesystem::path(options.state);
    // Two simulators on one state folder would replace each other's port links and registry file.
    PosixSingleInstance folderLock({state});
    std::string lockFailure;
    // Claimed before any modem folder is cleared or loaded, and held until main returns. No lock
    // with an empty failure text means that another simulator has the folder; a text means that
    // the claim itself failed.
    const auto lock = folderLock.Claim(kStateFolderLock, lockFailure);
    if (!lock) {
        std::cerr << "varnholt-sim: "
                  << (lockFailure.empty()
                          ? "another simulator runs on the state folder " + state.string()
                          : lockFailure)
                  << "\n";
        return 1;
    }

    // Declared ahead of the bus and the modems because their configs keep a pointer to it, so it
    // has to outlive them.
    EmbeddedResourceSource generatedImageSet;
    if (modem.imageSet.empty()) {
        modem.imageResources = &generatedImageSet;
    }
    // Each modem's memory outlives the program in a folder of its own, so that a kill is a power
    // cut and a new start finds the modem as the cut left it.
    std::vector<std::unique_ptr<ModemMemoryFolder>> memories;
    RealClock clock;
    MemoryRegistry registry;
    ModemBus bus(clock, registry);
    std::vector<ModemBus::Modem> modems;
    const PortPlan plan{modem.diagPort, modem.atPort, options.modems};
    try {
        for (int i = 0; i < options.modems; ++i) {
            ModemConfig config = plan.Modem(modem, i);
            // The plan can give each modem an identity of its own, and the default NV items are
            // made from the IMEI and ESN, so the store is built from this config and not from the
            // template.
            config.nv = Population(options, config);
            // The reference is to the folder object on the heap, not to the vector's slot, so it
            // stays valid in the keepMemory callback when later modems make the vector grow.
            auto& memory = *memories.emplace_back(
                std::make_unique<ModemMemoryFolder>(state / "modems" / std::to_string(i + 1)));
            if (options.factoryFresh) {
                // Has to come before Load, or the old modem would be taken up again.
                memory.Clear();
            }
            config.memory = memory.Load();
            // An explicit start mode wins over what the kept flash says; a factory-fresh modem has
            // no memory to judge and uses the configured mode.
            if (config.memory && startIn->count() == 0) {
                config.startIn = PowerOnMode(*config.memory);
            }
            std::cout << "varnholt-sim: modem " << i + 1 << " "
                      << (config.memory ? "as it was left" : "factory-fresh") << ", kept in "
                      << memory.Path().string() << std::endl;
            config.keepMemory = [&memory](const ModemMemory& now) { memory.Keep(now); };
            modems.push_back(bus.AddModem(std::move(config)));
        }
    } catch (const std::exception& error) {
        std::cerr << "varnholt-sim: " << error.what() << std::endl;
        return 1;
    }

    // The stop signals are let through only while the loop sleeps, so none goes unnoticed
    // between the test of the flag and the wait.
    sigset_t stopSignals;
    sigset_t waitMask;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Blocking comes before the handlers are installed, so a signal that falls in between stays
    // pending until the first wait. The former mask is saved in waitMask, and Wait sleeps under
    // it.
    sigprocmask(SIG_BLOCK, &stopSignals, &waitMask);
    struct sigaction action {};
    action.sa_handler = RequestStop;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // The loop's waits are the modem's answer times: the default slack of 50 us would lengthen
    // every one of them.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    std::cout << "varnholt-sim: state folder " << state.string() << std::endl;
    try {
        // Lives only inside this block, while the bus and its modems live on, so the reports below
        // can still be taken from them.
        PtyTransport transport(bus, state, std::cout);
        while (!stopRequested) {
            transport.Step();
            transport.Wait(waitMask);
        }
        // Reached only through a stop request; an exception in the loop jumps past this call and
        // past the report and ends with exit code 1.
        transport.Unpublish();
    } catch (const std::exception& error) {
        std::cerr << "varnholt-sim: " << error.what() << std::endl;
        return 1;
    }
    if (!options.report.empty()) {
        std::string report;
        for (size_t i = 0; i < modems.size(); ++i) {
            report += "modem " + std::to_string(i + 1) + "\n" + FormatReport(modems[i].Report());
        }
        // An error_code converts to true only when it holds an error, so this branch is the failed
        // write; it returns before the verdicts are printed.
        if (const std::error_code error = WriteNewFile(
                options.report, {reinterpret_cast<const uint8_t*>(report.data()), report.size()},
                FileReaders::Everyone)) {
            std::cerr << "varnholt-sim: cannot write the report " << options.report << ": "
                      << error.message() << std::endl;
            return 1;
        }
    }
    // What a person or a script wants to know first: whether the images and NV items came out
    // right.
    for (size_t i = 0; i < modems.size(); ++i) {
        std::cout << "modem " << i + 1 << ":" << DescribeVerdict(modems[i].Report());
    }
    std::cout << "varnholt-sim: stopped" << std::endl;
    return 0;
}
