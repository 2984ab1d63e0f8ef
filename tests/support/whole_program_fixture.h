#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/memory_registry.h"
#include "platform/memory_resource_source.h"
#include "platform/system_shared_file_access.h"
#include "platform/virtual_clock.h"
#include "sim/in_process_serial.h"
#include "sim/modem_bus.h"
#include "support/fixed_local_time.h"
#include "support/program_doubles.h"
#include "support/recording_form.h"
#include "support/recording_message_boxes.h"
#include "support/temp_folder.h"
#include "ui/application.h"

namespace varnholt {

// The program as its faces build it, with the form and the boxes recorded, its folders in a
// temporary one, and an image set as its resources: the small one, or the files of a folder. The
// test's thread is its UI thread and takes part in virtual time while the program lives.
class WholeProgramFixture : public testing::Test {
  protected:
    static constexpr const char* kServiceCode = "918273";

    explicit WholeProgramFixture(const std::filesystem::path& imageSet = {});

    void Open(sim::ModemConfig config = {});
    // START once the search has found the modem, then the job to its end: the program's end
    // after a success, or line 0 free again after a failure. Both are looked for every stepMs.
    void RunJob(uint32_t stepMs = 100);
    LineContext& Line() { return application_->Doc().Bench().Line(0); }
    // The program gone, with its threads.
    void Close();

    class RecordedExit : public ProcessExit {
      public:
        void Exit(int exitCode, const std::string&) override;
        std::vector<int> Codes();

      private:
        std::mutex mutex_;
        std::vector<int> codes_;
    };

    TempFolder temp_;
    const std::filesystem::path install_ = temp_.Path() / "HOLLINnewversion";
    const std::filesystem::path work_ = temp_.Path() / "work";
    VirtualClock clock_;
    MemoryRegistry registry_;
    sim::ModemBus bus_{clock_, registry_};
    std::optional<sim::ModemBus::Modem> modem_;
    sim::InProcessSerialFactory ports_{bus_};
    RecordingForm form_;
    RecordingMessageBoxes boxes_;
    RecordedExit exit_;
    GrantingInstances instances_;
    SystemSharedFileAccess files_;
    MemoryResourceSource resources_;
    NoLibraries libraries_;
    FixedLocalTime localTime_;
    // Told of every run when set before Open.
    RunWatcher* runWatcher_ = nullptr;
    std::unique_ptr<Application> application_;
};

}  // namespace varnholt
