#include "worker/image_programming.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

#include "link/phone_link.h"
#include "platform/utf8_path.h"
#include "worker/line_context.h"
#include "worker/line_record.h"
#include "worker/line_status.h"
#include "worker/try_ladder.h"

namespace varnholt {
namespace {

// Size of a streamed block and also the limit for files sent whole, since the header and table
// buffers are this large.
constexpr uint32_t kBlockSize = 1024;
constexpr char kStoppedText[] = "downloading is stopped by manual!";

using RecordPath = char (LineRecord::*)[256];

// One image file of the set and what its step says when it cannot use it.
struct FileCheck {
    // A pointer to member, so one static step table serves all lines: the path is looked up in the
    // record of the line being programmed.
    RecordPath path;
    const char* openFailText;
    const char* lengthText;  // nullptr: the length is not tested
    bool mustFitBlock;       // header files are sent whole in one request
};

// How a step moves the progress bar while it streams its image. Its pauses are kept in both
// pacings: blocks are written without waiting for their acknowledgements, and the pauses let the
// flash catch up with what it acknowledged; no answer tells when it has.
struct ProgressPlan {
    int first = 0;  // 0: the step shows no progress
    // Bar positions the image is spread over. The counter divides by it even when the step shows
    // no progress, so it must not be 0.
    uint32_t span = 1;
    uint32_t waitBeforeReportMs = 0;
    uint32_t waitAfterReportMs = 0;
    bool pauseAtFifteens = false;
};

// Holds what differs between the steps, while Program holds the sequence they share. Without a
// header file the open request carries a null pointer and length 0.
struct ImageStep {
    uint8_t imageType;
    std::optional<FileCheck> header;  // sent with the open, and read before the image file
    FileCheck image;
    TryLadder open;
    const char* openFailText;
    TryLadder write;
    TryLadder close;
    const char* closeFailText;
    ProgressPlan progress;
};

// An image file opened for reading; closed when it goes out of scope.
class ImageFile {
  public:
    // The length is measured once, and StreamImage plans its blocks from it, so a file that
    // shrinks later makes a read fail.
    explicit ImageFile(const std::string& path) : stream_(PathFromUtf8(path), std::ios::binary) {
        if (stream_) {
            stream_.seekg(0, std::ios::end);
            length_ = static_cast<uint64_t>(stream_.tellg());
            stream_.seekg(0);
        }
    }

    bool IsOpen() const { return static_cast<bool>(stream_); }
    uint64_t Length() const { return length_; }

    // A short read counts as a failure. Reading 0 bytes succeeds even at the end of the file,
    // which lets an empty image through as an empty block.
    bool Read(uint8_t* buffer, uint32_t length) {
        stream_.read(reinterpret_cast<char*>(buffer), length);
        return static_cast<bool>(stream_);
    }

  private:
    std::ifstream stream_;
    uint64_t length_ = 0;
};

// Opens the file and tests its length as the check says; logs the check's text on failure.
std::optional<ImageFile> OpenChecked(LineContext& context, const FileCheck& check) {
    std::optional<ImageFile> file;
    file.emplace(RecordText(context.Record().*check.path));
    if (!file->IsOpen()) {
        LogStatus(context, check.openFailText);
        return std::nullopt;
    }
    // The upper limit keeps the caller's read inside its 1024-byte buffer: 1024 bytes pass, 1025
    // do not.
    bool badLength = file->Length() == 0 || (check.mustFitBlock && file->Length() > kBlockSize);
    if (check.lengthText != nullptr && badLength) {
        LogStatus(context, check.lengthText);
        return std::nullopt;
    }
    return file;
}

// Counts written blocks and advances the bar by one every `step` blocks.
class ProgressCounter {
  public:
    ProgressCounter(LineContext& context, const ProgressPlan& plan, uint64_t length)
        : context_(context),
          plan_(plan),
          step_(length / kBlockSize / plan.span),
          value_(plan.first) {
        if (plan_.first != 0) {
            ShowLineProgress(context_, value_);
        }
    }

    // After each written block; false when the operator has stopped the line.
    bool BlockWritten() {
        // A step without progress returns here, so it does not look for a stop request between
        // blocks. The other steps look only when the bar moves.
        if (plan_.first == 0 || ++counter_ < step_) {
            return true;
        }
        ++value_;
        WaitIfAny(plan_.waitBeforeReportMs);
        ShowLineProgress(context_, value_);
        WaitIfAny(plan_.waitAfterReportMs);
        // For the modem software, which starts at 37, the first of these pauses comes at 45.
        if (plan_.pauseAtFifteens && value_ % 15 == 0) {
            context_.Wait(2000);
        }
        counter_ = 0;
        // A cleared busy flag is the stop signal. The false return travels up through StreamImage
        // to Program, which then leaves without sending the close request.
        if (!context_.IsBusy()) {
            LogStatus(context_, kStoppedText);
            return false;
        }
        return true;
    }

  private:
    void WaitIfAny(uint32_t ms) {
        if (ms > 0) {
            context_.Wait(ms);
        }
    }

    LineContext& context_;
    // Refers into the step table and not to a copy; the step must outlive the counter, which the
    // function-level statics ensure.
    const ProgressPlan& plan_;
    // Blocks per bar position, rounded down: 23,552,000 bytes with a span of 23 are 23,000 blocks,
    // so the bar moves after every 1000.
    uint64_t step_;
    uint64_t counter_ = 0;
    int value_;
};

bool OpenImage(LineContext& context, const ImageStep& step, const uint8_t* header,
               uint32_t headerLength) {
    if (RunFlashTries(context, step.open, [&] {
            return context.Link().StreamOpenMultiImage(step.imageType, header, headerLength);
        })) {
        return true;
    }
    LogStatus(context, step.openFailText);
    return false;
}

// Streams the image in blocks at their file offsets. An empty image is one empty block.
bool StreamImage(LineContext& context, const ImageStep& step, ImageFile& file) {
    ProgressCounter progress(context, step.progress, file.Length());
    std::array<uint8_t, kBlockSize> block{};
    uint64_t offset = 0;
    bool last = false;
    while (!last) {
        uint64_t rest = file.Length() - offset;
        // An image of 2500 bytes goes out as 1024, 1024 and 452 bytes at offsets 0, 1024 and 2048.
        // With exactly 2048 bytes the second block is already the last, and no empty one follows.
        last = rest <= kBlockSize;
        uint32_t length = last ? static_cast<uint32_t>(rest) : kBlockSize;
        if (!file.Read(block.data(), length)) {
            LogStatus(context, step.image.openFailText);
            return false;
        }
        auto address = static_cast<uint32_t>(offset);
        // The block stays in the buffer across the tries, so a repeat sends the same bytes to the
        // same address without reading the file again.
        if (!RunFlashTries(context, step.write, [&] {
                return context.Link().StreamWrite(block.data(), address, length);
            })) {
            LogStatus(context, context.Link().LastError());
            return false;
        }
        offset += length;
        // A stop noticed after the last block still fails the step.
        if (!progress.BlockWritten()) {
            return false;
        }
    }
    return true;
}

bool CloseImage(LineContext& context, const ImageStep& step) {
    if (RunFlashTries(context, step.close, [&] { return context.Link().StreamClose(); })) {
        return true;
    }
    LogStatus(context, step.closeFailText);
    return false;
}

// With a header, the open request goes out before the image file is examined, so a missing image
// shows only after the modem has accepted the open. Without one, the image is checked first and a
// missing file costs no request.
bool Program(LineContext& context, const ImageStep& step) {
    if (step.header) {
        std::optional<ImageFile> headerFile = OpenChecked(context, *step.header);
        if (!headerFile) {
            return false;
        }
        std::array<uint8_t, kBlockSize> header{};
        auto headerLength = static_cast<uint32_t>(headerFile->Length());
        if (!headerFile->Read(header.data(), headerLength)) {
            LogStatus(context, step.header->openFailText);
            return false;
        }
        if (!OpenImage(context, step, header.data(), headerLength)) {
            return false;
        }
    }
    {
        // The inner scope closes the image file before the close request and its retries begin.
        std::optional<ImageFile> image = OpenChecked(context, step.image);
        if (!image) {
            return false;
        }
        // With a header the open has already been sent above; a second one must not follow.
        if (!step.header && !OpenImage(context, step, nullptr, 0)) {
            return false;
        }
        if (!StreamImage(context, step, *image)) {
            return false;
        }
    }
    return CloseImage(context, step);
}

constexpr char kOpenFail[] = "open file fail!";
constexpr char kLengthFail[] = "The length of file is not correct";

// Block writes and closes of the boot-loader images.
const TryLadder kBootLoaderLadder{{Wait(500)}, {Reopen(), Wait(2000)}};

}  // namespace

// Has no ImageStep because the table travels in a single request with neither open nor close. The
// file must hold 1 to 1024 bytes.
bool ProgramPartitionTable(LineContext& context) {
    std::optional<ImageFile> file =
        OpenChecked(context, {&LineRecord::partitionImagePath, kOpenFail, kLengthFail, true});
    if (!file) {
        return false;
    }
    std::array<uint8_t, kBlockSize> table{};
    auto length = static_cast<uint32_t>(file->Length());
    if (!file->Read(table.data(), length)) {
        LogStatus(context, kOpenFail);
        return false;
    }
    if (RunFlashTries(context, {{Wait(2000)}, {Wait(2000)}},
                      [&] { return context.Link().StreamPartitionTable(table.data(), length); })) {
        return true;
    }
    // The reason would otherwise reach neither the status line nor the ActionLog file.
    LogStatus(context, context.Link().LastError());
    return false;
}

bool ProgramBootHeader(LineContext& context) {
    // Built on the first call, which C++ guards against concurrent threads, and then shared
    // read-only between lines.
    static const ImageStep step{
        2,
        std::nullopt,
        {&LineRecord::qcsblhdCfgdataImagePath, kOpenFail, kLengthFail, false},
        {{Wait(2000)}, {Reopen(), Wait(2000)}},
        "进入Secondbootloaderheader模式失败!",
        kBootLoaderLadder,
        kBootLoaderLadder,
        "ClosePacket error",
        {}};
    return Program(context, step);
}

bool ProgramSecondBoot(LineContext& context) {
    static const ImageStep step{3,
                                std::nullopt,
                                {&LineRecord::qcsblImagePath, kOpenFail, kLengthFail, false},
                                {{Wait(500)}, {Reopen(), Wait(2000)}},
                                "enter Secondbootloader mode fail!",
                                kBootLoaderLadder,
                                kBootLoaderLadder,
                                "ClosePacket error",
                                {}};
    return Program(context, step);
}

// The header file, 1 to 1024 bytes, travels inside the open request; the image only has to be
// non-empty.
bool ProgramOemBoot(LineContext& context) {
    static const ImageStep step{
        4,
        FileCheck{&LineRecord::oemsblhdImagePath, kOpenFail, kLengthFail, true},
        {&LineRecord::oemsblImagePath, kOpenFail, kLengthFail, false},
        {{Wait(2000)}},
        "enter DownloadOEMbootloader mode fail!",
        kBootLoaderLadder,
        kBootLoaderLadder,
        "ClosePacket error",
        {}};
    return Program(context, step);
}

// The image has no length text, so an empty file is not refused. The pauses of the open add up to
// 94 seconds, during which the line's thread is held.
bool ProgramModemSoftware(LineContext& context) {
    static const ImageStep step{
        5,
        FileCheck{&LineRecord::amsshdImagePath, "打开文件失败！", "文件长度不正确", true},
        {&LineRecord::amssImagePath, "打开文件失败!", nullptr, false},
        {{Wait(2000)}, {Wait(92000)}},
        "进入DownloadOEMbootloader模式失败!",
        {{Wait(2000)}, {ReopenAt(), Wait(2000)}, {Wait(2000), ReopenAt(), Wait(2000)}},
        {{Wait(500)}, {ReopenAt(), Wait(2000)}},
        "ClosePackert error",
        {37, 60 - 37, 50, 0, true}};
    return Program(context, step);
}

bool ProgramEfs(LineContext& context) {
    // Serves as both pauses of the write ladder, which together add 8 seconds of waiting for a
    // block that keeps failing.
    static const Pause kWriteRetry{Wait(2000), ReopenAt(), Wait(2000)};
    static const ImageStep step{9,
                                std::nullopt,
                                {&LineRecord::efsImagePath, "Open file fail", nullptr, false},
                                {{Wait(2000)}, {Wait(2000)}},
                                "Enter Download EFS mode fail!",
                                {kWriteRetry, kWriteRetry},
                                {{Wait(200)}, {Wait(200)}},
                                "ClosePackert error",
                                {61, 80 - 61, 0, 500, false}};
    return Program(context, step);
}

}  // namespace varnholt
