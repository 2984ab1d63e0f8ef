// The Windows window's production layout: a line's buttons, pressed by messages, drive that line
// alone.
#include "sim/port_plan.h"
#include "ui/form_description.h"
#include "window_fixture.h"

#include <commctrl.h>

namespace varnholt {
namespace {

constexpr int kLine = 5;
// A run reaches 10 % past the modem's restart and its 30 s wait, and heeds STOP only once the
// modem is in download mode. Under Wine the virtual clock takes many real seconds for that, handed
// round the eight lines' threads at every step, and more than a minute on a busy machine.
constexpr std::chrono::minutes kPastTheRestart{4};

int Progress(HWND bar) {
    return static_cast<int>(SendMessageW(bar, PBM_GETPOS, 0, 0));
}

// Eight lines with a modem each, as --lines 8 runs them.
class ProductionLayoutTest : public WindowFixture {
  protected:
    ProductionLayoutTest() {
        const sim::PortPlan plan{modemConfig_.diagPort, modemConfig_.atPort, kLineCount};
        for (int other = 1; other < kLineCount; ++other) {
            others_.push_back(bus_.AddModem(plan.Modem(modemConfig_, other)));
        }
        layout_ = FormLayout::Production;
        changeDocument_ = [](CVarnholtDoc& doc) { doc.ConfigureLines(kLineCount); };
    }
    HWND Of(int LineControls::*control, int line) const {
        return Control(ControlsOfLine(line).*control);
    }

    std::vector<sim::ModemBus::Modem> others_;
};

TEST_F(ProductionLayoutTest, ALinesStartAndStopButtonsDriveThatLineAlone) {
    ASSERT_TRUE(OpenWindow());
    const std::string buildId = modem_->Report().firmware.buildId;
    ASSERT_TRUE(WaitUntil([&] {
        for (int line = 0; line < kLineCount; ++line) {
            if (TextOf(Of(&LineControls::phoneText, line)) != buildId) {
                return false;
            }
        }
        return true;
    })) << "every line's search finds its modem";
    EXPECT_TRUE(IsWindowEnabled(Of(&LineControls::startButton, kLine)));
    EXPECT_FALSE(IsWindowEnabled(Of(&LineControls::stopButton, kLine)));

    PostMessageW(Of(&LineControls::startButton, kLine), BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return Progress(Of(&LineControls::progressBar, kLine)) >= 10; },
                          kPastTheRestart));
    EXPECT_FALSE(IsWindowEnabled(Of(&LineControls::startButton, kLine)));
    EXPECT_TRUE(IsWindowEnabled(Of(&LineControls::stopButton, kLine)));
    EXPECT_NE(SendMessageW(Of(&LineControls::statePicture, kLine), STM_GETIMAGE, IMAGE_BITMAP, 0),
              0);
    for (int other = 0; other < kLineCount; ++other) {
        if (other == kLine) {
            continue;
        }
        SCOPED_TRACE(other);
        EXPECT_EQ(Progress(Of(&LineControls::progressBar, other)), 0);
        EXPECT_EQ(TextOf(Of(&LineControls::percentText, other)), "0%");
        EXPECT_EQ(
            SendMessageW(Of(&LineControls::statePicture, other), STM_GETIMAGE, IMAGE_BITMAP, 0), 0)
            << "no run on this line";
    }
    Screenshot("production");

    PostMessageW(Of(&LineControls::stopButton, kLine), BM_CLICK, 0, 0);
    EXPECT_TRUE(WaitUntil(
        [&] {
            return IsWindowEnabled(Of(&LineControls::startButton, kLine)) &&
                   !IsWindowEnabled(Of(&LineControls::stopButton, kLine)) &&
                   Progress(Of(&LineControls::progressBar, kLine)) == 0;
        },
        kPastTheRestart))
        << "the stopped run ends and frees its line";
    EXPECT_TRUE(Exits().empty()) << "a stopped line does not end the program";
}

}  // namespace
}  // namespace varnholt
