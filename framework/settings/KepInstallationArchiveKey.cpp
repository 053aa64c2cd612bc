/*
 * Installs a callback as the source of the standard archive key; the key is fetched when the
 * callback runs, not when it is installed.
 */
#include "framework/settings/KepInstallationArchiveKey.h"

#include "common/VrxRegistry.h"
#include "framework/foundation/KepArchiveKey.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 1077;
}  // namespace

namespace {

// The creator plays no part in the choice of key.
bool InstallationKey(std::string_view /*creator*/, uint8_t key[16])
{
    CVrxTraceScope trace(kFileId, 1);
    VrxGetArchiveKey(key);
    return true;
}

} // namespace

void KepUseInstallationArchiveKey()
{
    CVrxTraceScope trace(kFileId, 2);
    KepSetStandardArchiveKeySource(&InstallationKey);
}
