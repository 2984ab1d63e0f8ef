/*
 * Gives devices a default wait that polls for input between sleeps on the caller's clock.
 */
#include "platform/serial_device.h"

namespace varnholt {

bool SerialDevice::WaitForInput(Clock& clock, uint32_t timeoutMs) {
    const uint32_t start = clock.TickCount();
    for (;;) {
        if (BytesAvailable() > 0) {
            return true;
        }
        // Unsigned subtraction survives a wrap: from 0xFFFFFFFE to 3 is 5.
        const uint32_t elapsed = clock.TickCount() - start;
        if (elapsed >= timeoutMs) {
            return false;
        }
        clock.Sleep(1);
    }
}

}  // namespace varnholt
