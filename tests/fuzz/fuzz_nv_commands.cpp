// The nv commands' inspection of a file from anywhere: show (text and JSON), check and diff against
// the item list's empty backup. Each ends with one of its exit codes, the JSON is one valid JSON
// value, and a refused file gets one line on the error stream.
#include <cstdlib>
#include <sstream>

#include "commands/nv_file_commands.h"
#include "fuzz_input.h"
#include "json_syntax.h"
#include "nv_file_input.h"
#include "scratch_file.h"

using varnholt::fuzz::Require;

namespace varnholt {
namespace {

bool IsExitCode(int code) {
    return code == kNvCommandOk || code == kNvCommandFound || code == kNvCommandBadInput;
}

void RequireOneLineWhenRefused(int code, const std::string& err) {
    if (code == kNvCommandBadInput) {
        Require(!err.empty() && err.back() == '\n' && err.find('\n') == err.size() - 1);
    }
}

}  // namespace
}  // namespace varnholt

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace varnholt;
    static const fuzz::ScratchFile scratch("Channel1.nvm");
    static const fuzz::ScratchFile empty("Channel2.nvm");
    static const bool emptyWritten = [] {
        const std::vector<uint8_t> bytes = EncodeNvBackupRecords(*NewNvBackupRecords());
        empty.Write(bytes.data(), bytes.size());
        return true;
    }();
    Require(emptyWritten);
    const std::vector<uint8_t> file = fuzz::NvFileFromInput(data, size);
    scratch.Write(file.data(), file.size());
    const std::string path = scratch.Path().string();
    fuzz::FixedTime time;
    NvBackupFileStore store(time);

    for (bool json : {false, true}) {
        std::ostringstream out, err;
        const int code = ShowNvFile(store, path, json, out, err);
        Require(IsExitCode(code));
        RequireOneLineWhenRefused(code, err.str());
        if (json && code == kNvCommandOk) {
            Require(fuzz::JsonSyntax::Valid(out.str()));
        }
    }
    std::ostringstream out, err;
    const int checked = CheckNvFile(store, path, out, err);
    Require(IsExitCode(checked));
    RequireOneLineWhenRefused(checked, err.str());
    std::ostringstream diffOut, diffErr;
    Require(IsExitCode(DiffNvFiles(store, path, empty.Path().string(), diffOut, diffErr)));
    std::ostringstream sameOut, sameErr;
    const int same = DiffNvFiles(store, path, path, sameOut, sameErr);
    Require(same == kNvCommandOk || same == kNvCommandBadInput);
    return 0;
}
