#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "link/phone_link.h"
#include "nv/file_bytes.h"
#include "nv/nv_backup_file.h"
#include "nv/nv_line.h"
#include "platform/memory_registry.h"
#include "platform/virtual_clock.h"
#include "sim/in_process_serial.h"
#include "sim/modem_bus.h"
#include "support/fixed_local_time.h"
#include "support/recording_message_boxes.h"
#include "support/recording_reporter.h"
#include "support/temp_folder.h"

namespace varnholt {

// One line's link to a simulated modem, in virtual time, with a folder for its files.
class NvSimFixture : public testing::Test {
  protected:
    // Plugs the modem in and opens the line's diagnostic port on it.
    void Plug(sim::ModemConfig config = {}) {
        // These tests work on NV items alone, so the modem goes without images whatever the given
        // config says.
        config.imageSet.clear();
        modem_ = std::make_unique<sim::ModemBus::Modem>(bus_.AddModem(config));
        ASSERT_TRUE(link_.Port().Open(config.diagPort, 115200, 8, 1));
    }

    // Needs Plug to have run, since modem_ is null until then; the request helpers below go
    // through here too.
    sim::ModemReport Report() const { return modem_->Report(); }

    // The NV requests of one kind that reached the modem, by item, in order.
    std::vector<uint16_t> NvRequests(sim::RequestKind kind) const {
        std::vector<uint16_t> items;
        for (const sim::SeenRequest& request : Report().requests) {
            if (request.kind == kind) {
                // For an NV request the argument is the item id, which fits in 16 bits; other
                // kinds should be counted with CountRequests instead.
                items.push_back(static_cast<uint16_t>(request.argument));
            }
        }
        return items;
    }

    size_t CountRequests(sim::RequestKind kind) const {
        size_t count = 0;
        for (const sim::SeenRequest& request : Report().requests) {
            // The comparison adds 1 for a match and 0 otherwise.
            count += request.kind == kind;
        }
        return count;
    }

    std::string File(const std::string& name) const { return FileIn(folder_.Path(), name); }

    std::vector<std::string> Logged() {
        std::vector<std::string> texts;
        for (const RecordingReporter::Call& call : reporter_.Calls("LogLine")) {
            texts.push_back(call.text);
        }
        return texts;
    }

    size_t CountLogged(const std::string& text) {
        const auto logged = Logged();
        return static_cast<size_t>(std::count(logged.begin(), logged.end(), text));
    }

    std::vector<int> Progress() {
        std::vector<int> percents;
        for (const RecordingReporter::Call& call : reporter_.Calls("ShowProgress")) {
            percents.push_back(call.value);
        }
        return percents;
    }

    std::vector<std::string> BoxTexts() {
        std::vector<std::string> texts;
        for (const RecordingMessageBoxes::Shown& box : boxes_.ShownBoxes()) {
            texts.push_back(box.text);
        }
        return texts;
    }

    VirtualClock clock_;
    MemoryRegistry registry_;
    sim::ModemBus bus_{clock_, registry_};
    std::unique_ptr<sim::ModemBus::Modem> modem_;
    sim::InProcessSerialFactory devices_{bus_};
    PhoneLink link_{devices_.Create(), clock_};
    LineRecord record_{};
    RecordingReporter reporter_;
    RecordingMessageBoxes boxes_;
    TempFolder folder_;
    FixedLocalTime time_;
    NvBackupFileStore files_{time_};
    NvLine nv_{0, link_, record_, reporter_, clock_, boxes_, files_};
};

}  // namespace varnholt
