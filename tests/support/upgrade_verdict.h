#pragma once

#include <gtest/gtest.h>

#include "sim/modem.h"

namespace varnholt {

// Each of the eight images the modem keeps flashed, closed and equal to its file; on failure the
// message is the simulated modem's verdict.
testing::AssertionResult FlashedTheImageSet(const sim::ModemReport& report);

// That, and every NV item reads as it did before the upgrade: the modem came through whole.
testing::AssertionResult UpgradedKeepingItsNvItems(const sim::ModemReport& report);

}  // namespace varnholt
