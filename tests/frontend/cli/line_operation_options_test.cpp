// The line options, which every face applies through the same code as it opens its document.
#include <gtest/gtest.h>

#include <filesystem>

#include "frontend/line_operation_options.h"
#include "nv/nv_backup_file.h"
#include "platform/utf8_path.h"
#include "support/whole_program_fixture.h"
#include "worker/line_record.h"

namespace varnholt {
namespace {

class LineOperationOptionsTest : public WholeProgramFixture {
  protected:
    std::string OpenWith(const LineOperationOptions& line) {
        Open();
        return ApplyLineOperationOptions(line, *application_, boxes_);
    }
};

TEST_F(LineOperationOptionsTest, TheLineOptionsChooseWhatStartRuns) {
    const std::string nvFile = Utf8FromPath(temp_.Path() / "default.nvm");
    ASSERT_EQ(OpenWith({LineOperation::BackupNv, NvRestoreMode::DefaultFile, nvFile, false}), "");
    for (int line = 0; line < kLineCount; ++line) {
        EXPECT_EQ(application_->Doc().Line(line).Operation(), LineOperation::BackupNv);
        EXPECT_EQ(RecordText(application_->Doc().Line(line).Record().defaultNvFile), nvFile);
    }
    EXPECT_EQ(application_->Doc().RestoreMode(), NvRestoreMode::DefaultFile);

    RunJob();
    EXPECT_TRUE(modem_->Report().flashed.empty()) << "START upgraded instead of backing up";
    EXPECT_TRUE(std::filesystem::exists(RecordText(Line().Record().nvBackupFilePath)));
    Close();
}

TEST_F(LineOperationOptionsTest, AnOptionThatCannotBeHonouredIsRefusedInWords) {
    EXPECT_EQ(OpenWith({LineOperation::RestoreNv, NvRestoreMode::DefaultFile, "", false}),
              "--restore-mode default-file needs the file to restore: --nv-file PATH");
    Close();
}

}  // namespace
}  // namespace varnholt
