#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace varnholt::sim {

// Every kind of request the modem tells apart, for the request log and for fault injection.
// Restart is the modem's own event: each restart counts as one. The kinds stand in groups of what
// answers them (DIAG, AT text, the boot loader, the flash programmer, restart), which the faults
// that apply to them follow.
enum class RequestKind {
    DiagEsn,
    DiagVersion,
    DiagBuildId,
    NvRead,
    NvWrite,
    DiagOffline,
    DiagReset,
    DiagOnline,
    DiagMode,  // a mode other than offline, reset or online
    DiagSpc,
    Diag5C,
    DiagReady,
    DiagDownloader,
    DownloadCheck,
    DownMode,
    Autorun,
    DiagOther,
    QcDmg,
    AtGmr,
    AtKdiagQuery,
    AtKdiagSet,
    AtKcdrun,
    AtOther,
    DloadNop,
    DloadParams,
    DloadWrite,
    DloadGo,
    DloadReset,
    DloadOther,
    StreamHello,
    StreamNop,
    StreamSecurity,
    StreamPartition,
    StreamOpen,
    StreamWrite,
    EfsErase,
    StreamClose,
    StreamReset,
    StreamOther,
    Restart,
};

std::string_view RequestKindName(RequestKind kind);
// Every name, for help texts.
std::string RequestKindNames();
std::optional<RequestKind> ParseRequestKind(std::string_view name);

}  // namespace varnholt::sim
