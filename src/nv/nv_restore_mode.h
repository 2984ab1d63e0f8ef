#pragma once

#include <cstdint>

namespace varnholt {

// Which file the NV restore takes and whether it writes the IMEI back; one value for all lines.
enum class NvRestoreMode : int32_t {
    NoBackup = 0,     // "No bakup NV"
    RfOnly = 1,       // "Only restore RF NV": the line's backup without the IMEI items
    RfAndImei = 2,    // "Restore RF NV and IMEI": every record of the line's backup
    DefaultFile = 3,  // the default NV file instead of a backup
};

}  // namespace varnholt
