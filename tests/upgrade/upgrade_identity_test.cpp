#include <gtest/gtest.h>

#include "nv/file_bytes.h"
#include "nv/nv_item_list.h"
#include "upgrade_job_fixture.h"

namespace varnholt {
namespace {

// Between the backup and the restore the line's file comes to hold another modem's items, as
// when modems are swapped or the file is replaced: the restore must not write them.
class UpgradeIdentityTest : public UpgradeJobFixture {
  protected:
    void SwapTheBackupAfterItIsWritten() {
        view_.onLog = [this](const std::string& text) {
            if (text == "NV backup success!") {
                NvBackupRecords other = *NewNvBackupRecords();
                other[0].data = {0xCD, 0xAB, 0x34, 0x12};
                WriteBytes(RecordText(Line().Record().nvBackupFilePath),
                           EncodeNvBackupRecords(other));
            }
        };
    }

    size_t NvWrites() {
        size_t count = 0;
        for (const sim::SeenRequest& request : Modem().Report().requests) {
            count += request.kind == sim::RequestKind::NvWrite && request.argument != 22;
        }
        return count;
    }
};

TEST_F(UpgradeIdentityTest, AnotherModemsBackupIsNotRestoredWithoutConfirmation) {
    PlugInReady();
    SwapTheBackupAfterItIsWritten();
    Run();
    ASSERT_EQ(view_.finished_.size(), 1u);
    EXPECT_EQ(view_.finished_[0].text, "Restore NV fail!");
    EXPECT_EQ(NvWrites(), 0u);
    EXPECT_TRUE(exit_.exits.empty());
}

TEST_F(UpgradeIdentityTest, AnotherModemsBackupIsRestoredWhenConfirmed) {
    PlugInReady();
    SwapTheBackupAfterItIsWritten();
    confirmsIdentity_ = true;
    Run();
    EXPECT_TRUE(view_.finished_.empty());
    EXPECT_GT(NvWrites(), 0u);
    EXPECT_EQ(exit_.exits, std::vector<int>{0});
}

}  // namespace
}  // namespace varnholt
