/*
 * Answers the key of an enciphered body through one of two global function pointers: a source set
 * by KepSetArchiveKeySource comes first, and while that one is null the standard source answers.
 */
#include "framework/foundation/KepArchiveKey.h"

#include "common/VrxProduct.h"
#include "common/VrxTraceScope.h"

namespace {

constexpr uint16_t kFileId = 1041;

bool BuiltInKey(std::string_view /*creator*/, uint8_t key[16])
{
    CVrxTraceScope trace(kFileId, 3);
    VrxGetDefaultArchiveKey(key);
    return true;
}

KepArchiveKeySource g_standard = &BuiltInKey;
KepArchiveKeySource g_source = nullptr; // null: the standard source

} // namespace

bool KepGetArchiveKey(std::string_view creator, uint8_t key[16])
{
    CVrxTraceScope trace(kFileId, 1);
    return (g_source != nullptr ? g_source : g_standard)(creator, key);
}

void KepSetArchiveKeySource(KepArchiveKeySource source)
{
    CVrxTraceScope trace(kFileId, 2);
    g_source = source;
}

void KepSetStandardArchiveKeySource(KepArchiveKeySource source)
{
    CVrxTraceScope trace(kFileId, 4);
    // Null becomes BuiltInKey here, so KepGetArchiveKey has a function to call.
    g_standard = source != nullptr ? source : &BuiltInKey;
}
