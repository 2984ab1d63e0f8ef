#include "sim/request_kind.h"

#include <array>
#include <utility>

namespace varnholt::sim {

namespace {

constexpr std::array<std::pair<RequestKind, std::string_view>, 40> kNames = {{
    {RequestKind::DiagEsn, "esn"},
    {RequestKind::DiagVersion, "version"},
    {RequestKind::DiagBuildId, "buildid"},
    {RequestKind::NvRead, "nvread"},
    {RequestKind::NvWrite, "nvwrite"},
    {RequestKind::DiagOffline, "offline"},
    {RequestKind::DiagReset, "reset"},
    {RequestKind::DiagOnline, "online"},
    {RequestKind::DiagMode, "mode"},
    {RequestKind::DiagSpc, "spc"},
    {RequestKind::Diag5C, "code5c"},
    {RequestKind::DiagReady, "ready"},
    {RequestKind::DiagDownloader, "downloader"},
    {RequestKind::DownloadCheck, "downloadcheck"},
    {RequestKind::DownMode, "downmode"},
    {RequestKind::Autorun, "autorun"},
    {RequestKind::DiagOther, "diagother"},
    {RequestKind::QcDmg, "qcdmg"},
    {RequestKind::AtGmr, "gmr"},
    {RequestKind::AtKdiagQuery, "kdiagquery"},
    {RequestKind::AtKdiagSet, "kdiagset"},
    {RequestKind::AtKcdrun, "kcdrun"},
    {RequestKind::AtOther, "atother"},
    {RequestKind::DloadNop, "dloadnop"},
    {RequestKind::DloadParams, "dloadparams"},
    {RequestKind::DloadWrite, "dloadwrite"},
    {RequestKind::DloadGo, "dloadgo"},
    {RequestKind::DloadReset, "dloadreset"},
    {RequestKind::DloadOther, "dloadother"},
    {RequestKind::StreamHello, "hello"},
    {RequestKind::StreamNop, "streamnop"},
    {RequestKind::StreamSecurity, "security"},
    {RequestKind::StreamPartition, "partition"},
    {RequestKind::StreamOpen, "open"},
    {RequestKind::StreamWrite, "streamwrite"},
    {RequestKind::EfsErase, "efserase"},
    {RequestKind::StreamClose, "close"},
    {RequestKind::StreamReset, "streamreset"},
    {RequestKind::StreamOther, "streamother"},
    {RequestKind::Restart, "restart"},
}};

}  // namespace

std::string_view RequestKindName(RequestKind kind) {
    for (auto [k, name] : kNames) {
        if (k == kind) {
            return name;
        }
    }
    return "?";
}

std::string RequestKindNames() {
    std::string names;
    for (auto [kind, name] : kNames) {
        names += names.empty() ? "" : ", ";
        names += name;
    }
    return names;
}

std::optional<RequestKind> ParseRequestKind(std::string_view name) {
    for (auto [kind, n] : kNames) {
        if (n == name) {
            return kind;
        }
    }
    return std::nullopt;
}

}  // namespace varnholt::sim
