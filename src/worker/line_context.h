#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "link/at_channel.h"
#include "link/flash_info.h"
#include "link/phone_link.h"
#include "worker/line_record.h"
#include "worker/line_state.h"

namespace varnholt {

class Workbench;

// What the NV steps of a line's current run did, for its record; empty where a step did not run.
struct NvTally {
    std::optional<int> writtenBack;  // items the restore wrote
    std::optional<int> kept;         // items the backup kept from the earlier backup
};

// What a job or a search thread sees of one line: its settings record, the run-time values
// several threads share, and its two links. The busy flag, the phone state and text and the
// port numbers are read by the view while a line's own thread writes them, so they are
// guarded; everything else belongs to whichever thread currently runs on the line.
class LineContext {
  public:
    LineContext(Workbench& bench, int line, std::unique_ptr<PhoneLink> link,
                std::unique_ptr<AtChannel> at);
    LineContext(const LineContext&) = delete;
    LineContext& operator=(const LineContext&) = delete;

    int Line() const { return line_; }
    Workbench& Bench() { return bench_; }
    LineRecord& Record() { return record_; }
    PhoneLink& Link() { return *link_; }
    AtChannel& At() { return *at_; }
    // Waits on the workbench's clock.
    void Wait(uint32_t ms);

    int32_t DiagPort() const;
    void SetDiagPort(int32_t port);
    int32_t DataPort() const;
    void SetDataPort(int32_t port);

    bool IsBusy() const { return busy_.load(); }
    void SetBusy(bool busy) { busy_.store(busy); }

    LineOperation Operation() const { return operation_.load(); }
    void SetOperation(LineOperation operation) { operation_.store(operation); }

    PhoneState GetPhoneState() const;
    std::string PhoneText() const;
    void SetPhoneState(PhoneState state);
    void SetPhone(PhoneState state, const std::string& text);

    // The boot loader's answer to the flash information request.
    FlashInfo& FlashInformation() { return flashInfo_; }

    // The AT-side switch of the diagnostic port: whether it was turned on, and what the DATA
    // text shows (the AT firmware version, "No Phone" or nothing).
    bool DiagEnabled() const { return diagEnabled_; }
    void SetDiagEnabled(bool enabled) { diagEnabled_ = enabled; }
    const std::string& DataText() const { return dataText_; }
    void SetDataText(const std::string& text) { dataText_ = text; }

    // The run's own: the job's thread sets and reads it.
    NvTally& Tally() { return nvTally_; }

  private:
    Workbench& bench_;
    const int line_;
    LineRecord record_{};
    std::unique_ptr<PhoneLink> link_;
    std::unique_ptr<AtChannel> at_;
    std::atomic<bool> busy_{false};
    std::atomic<LineOperation> operation_{LineOperation::Upgrade};
    mutable std::mutex phoneMutex_;
    PhoneState phoneState_ = PhoneState::NoDiagPort;
    std::string phoneText_ = "NULL";
    FlashInfo flashInfo_;
    bool diagEnabled_ = false;
    std::string dataText_;
    NvTally nvTally_;
};

}  // namespace varnholt
