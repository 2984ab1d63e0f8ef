/*
 * Compares the identity in a backup file with that of the connected modem before a restore and
 * lets the operator decide when they differ. An unreadable file, or identities with no item known
 * on both sides, do not stop the restore here.
 */
#include "nv/nv_identity_guard.h"

#include "nv/nv_identity.h"
#include "nv/nv_item_list.h"

namespace varnholt {
namespace {

std::optional<NvIdentity> FileIdentity(NvLine& nv, const std::string& path) {
    const auto records = NewNvBackupRecords();
    try {
        if (!nv.files.Read(path, *records)) {
            return std::nullopt;
        }
    } catch (const FileException&) {
        // A wrong length and a read error end alike; a readable file without IMEI or ESN gives an
        // empty identity instead.
        return std::nullopt;
    }
    return IdentityOfRecords(*records);
}

}  // namespace

void LogNvFileIdentity(NvLine& nv, const std::string& path) {
    if (const std::optional<NvIdentity> file = FileIdentity(nv, path)) {
        nv.Log("The NV file " + path + " carries " + DescribeIdentity(*file));
    }
}

bool GuardNvIdentity(NvLine& nv, const std::string& path, const NvIdentityConfirmation& confirm) {
    const std::optional<NvIdentity> file = FileIdentity(nv, path);
    if (!file) {
        return true;
    }
    const NvIdentity modem = ReadModemIdentity(nv.link);
    nv.Log("NV backup of " + DescribeIdentity(*file) + "; this modem: " + DescribeIdentity(modem));
    if (!IdentitiesDiffer(*file, modem)) {
        return true;
    }
    const std::string question =
        "The NV backup file " + path + " belongs to another modem (" + DescribeIdentity(*file) +
        ") than the one on line " + std::to_string(nv.line + 1) + " (" + DescribeIdentity(modem) +
        "). Writing it would give this modem another modem's calibration and identity. Write it "
        "all the same?";
    // An empty callback counts as a refusal; calling it would throw std::bad_function_call.
    if (confirm && confirm(nv.line, question)) {
        nv.Log("The operator confirmed: the NV items of another modem are written");
        return true;
    }
    nv.Log("NV restore refused: the NV backup file belongs to another modem; nothing was written");
    return false;
}

}  // namespace varnholt
