#pragma once

#include "upgrade/upgrade_job.h"
#include "worker/line_job.h"

namespace varnholt {

class LineContext;

// The per-line operation "repair": its check wants a complete image set but no modem that
// answers, since the modem it is for is invisible to the normal search.
LineJob RepairJob(UpgradeServices& services);

// Brings back a modem that an upgrade left half-way: it finds the modem in whatever state it is
// (running firmware, download mode, the flash programmer), takes up the upgrade from there, and
// restores the line's last good NV backup. Every ending goes through FinishLine.
void RunRepairJob(LineContext& context, UpgradeServices& services);

}  // namespace varnholt
