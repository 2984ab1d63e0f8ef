#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "link/pacing.h"
#include "link/service_code.h"
#include "platform/memory_registry.h"
#include "platform/utf8_path.h"
#include "platform/virtual_clock.h"
#include "sim/firmware_identity.h"
#include "sim/in_process_serial.h"
#include "sim/modem_bus.h"
#include "support/recording_message_boxes.h"
#include "support/recording_reporter.h"
#include "worker/workbench.h"

namespace varnholt {

// A workbench in virtual time, wired to a simulated USB bus whose drivers publish the modems'
// ports in the registry the workbench reads.
struct LineBench {
    LineBench() {
        bench.Attach(reporter, boxes);
        reporter.AttachBench(bench);
    }

    LineContext& Line(int line = 0) { return bench.Line(line); }

    // Plugs a modem in and points line 0 at its ports, as a finished port search would.
    sim::ModemBus::Modem Plug(sim::ModemConfig config = {}) {
        sim::ModemBus::Modem modem = bus.AddModem(config);
        Line().SetDiagPort(config.diagPort);
        Line().SetDataPort(config.atPort);
        return modem;
    }

    // The test's own thread takes part in virtual time, so that time stands still while the test
    // looks at what the other threads did.
    struct Participant {
        explicit Participant(VirtualClock& clock) : clock(clock) {
            clock.Join();
            clock.Attach();
        }
        ~Participant() { clock.Leave(); }
        VirtualClock& clock;
    };

    VirtualClock clock;
    Participant participant{clock};
    MemoryRegistry registry;
    sim::ModemBus bus{clock, registry};
    sim::InProcessSerialFactory factory{bus};
    RecordingReporter reporter;
    RecordingMessageBoxes boxes;
    Workbench bench{clock, bus.RegistryView(), factory, ServiceCode{}};
};

// The requests of one kind that the modem has seen, in order.
inline std::vector<sim::SeenRequest> Seen(const sim::ModemBus::Modem& modem,
                                          sim::RequestKind kind) {
    std::vector<sim::SeenRequest> seen;
    for (const sim::SeenRequest& request : modem.Report().requests) {
        if (request.kind == kind) {
            seen.push_back(request);
        }
    }
    return seen;
}

// Those of them from the given time of the bus on: the tries that come after a wait, which in
// fast pacing may have asked the modem meanwhile.
inline std::vector<sim::SeenRequest> SeenFrom(const sim::ModemBus::Modem& modem,
                                              sim::RequestKind kind, uint64_t from) {
    std::vector<sim::SeenRequest> seen = Seen(modem, kind);
    std::erase_if(seen, [&](const sim::SeenRequest& request) { return request.time < from; });
    return seen;
}

inline bool DesignPacing() {
    return ProcessPacing().mode == PacingMode::Design;
}

// Writes a flash programmer of the given size into the folder and points the line's record at it.
// It starts with the header by which the simulated boot loader knows a programmer.
inline void PlaceProgrammer(LineContext& line, const std::filesystem::path& folder, size_t size) {
    const std::filesystem::path path = folder / "armprg.bin";
    std::vector<char> bytes(size);
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] =
            i < sim::kProgrammerMagic.size() ? sim::kProgrammerMagic[i] : static_cast<char>(i * 7);
    }
    std::ofstream(path, std::ios::binary).write(bytes.data(), bytes.size());
    const std::string text = Utf8FromPath(path);
    std::snprintf(line.Record().flashProgrammerPath, sizeof line.Record().flashProgrammerPath, "%s",
                  text.c_str());
}

inline sim::Fault Always(sim::RequestKind kind, sim::FaultAction action) {
    return {.kind = kind, .times = 0, .action = action};
}

}  // namespace varnholt
