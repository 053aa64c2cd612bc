#include "common/VrxRegistry.h"

#include "common/VrxProduct.h"

std::string VrxGetWebBase(bool community)
{
    static const std::string cache[2] = { VrxGetDefaultWebBase(false), VrxGetDefaultWebBase(true) };
    return cache[community ? 1 : 0];
}

void VrxGetArchiveKey(uint8_t key[16])
{
    VrxGetDefaultArchiveKey(key);
}
