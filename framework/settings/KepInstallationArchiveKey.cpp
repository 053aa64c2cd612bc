#include "framework/settings/KepInstallationArchiveKey.h"

#include "common/VrxRegistry.h"
#include "framework/foundation/KepArchiveKey.h"

namespace {

bool InstallationKey(std::string_view /*creator*/, uint8_t key[16])
{
    VrxGetArchiveKey(key);
    return true;
}

} // namespace

void KepUseInstallationArchiveKey()
{
    KepSetStandardArchiveKeySource(&InstallationKey);
}
