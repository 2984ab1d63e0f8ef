// The .reg files the program reads from the state folder, registry.reg (the search's registry)
// and usb-ports.reg (the port numbers of an earlier run), through real files. What the reader
// keeps of any text is written back by the writer and read again unchanged, and neither the
// search's lookups nor the port publisher's start trip over it.
#include <cstdlib>

#include "fuzz_input.h"
#include "platform/posix/posix_registry.h"
#include "platform/posix/reg_file.h"
#include "platform/posix/usb_port_publisher.h"
#include "scratch_file.h"

using varnholt::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace varnholt;
    static const fuzz::ScratchFile registry("registry.reg");
    static const fuzz::ScratchFile ports("usb-ports.reg");
    registry.Write(data, size);
    ports.Write(data, size);

    std::string reason;
    const std::optional<RegistryContents> contents = ReadRegFile(registry.Path(), reason);
    Require(contents.has_value() == (size <= kRegFileMaxBytes));
    if (contents) {
        Require(*contents == ParseRegFile({reinterpret_cast<const char*>(data), size}));
        if (WriteRegFile(registry.Path(), *contents, reason)) {
            std::string again;
            Require(ReadRegFile(registry.Path(), again) == contents);
        }
    }

    // The search finds the values the reader kept, under their keys and names; each lookup reads
    // the file anew, so a few of them.
    PosixRegistry search({registry.Path()});
    int lookups = 0;
    for (const auto& [key, values] : contents.value_or(RegistryContents{})) {
        for (const auto& [name, value] : values) {
            if (++lookups > 16) {
                break;
            }
            if (const auto* text = std::get_if<std::string>(&value)) {
                Require(search.ReadString(key, name) == *text);
            } else {
                Require(search.ReadDword(key, name) == std::get<uint32_t>(value));
            }
        }
    }
    UsbPortPublisher publisher(ports.Folder(), ports.Folder() / "dev", UsbPortRoles{}, 0x05C6);
    Require(publisher.EarlierNumbersProblem().empty());
    return 0;
}
