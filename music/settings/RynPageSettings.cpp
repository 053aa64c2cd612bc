/*
 * Gives the music sheets their own default footers and has them count as fixed; for other report
 * kinds the base class decides.
 */
#include "music/settings/RynPageSettings.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 2259;
}  // namespace

namespace {
bool IsMusicSheet(uint16_t kind)
{
    CVrxTraceScope trace(kFileId, 1);
    return kind >= 5 && kind <= 7;
}
} // namespace

bool CRynPageSettings::UsesFixedFooters() const
{
    CVrxTraceScope trace(kFileId, 2);
    return IsMusicSheet(GetVariant()) || CKepPageSettings::UsesFixedFooters();
}

uint16_t CRynPageSettings::GetFooter(bool fixedPage, bool left, bool right) const
{
    CVrxTraceScope trace(kFileId, 3);
    // A fixed page bypasses the stored footer and takes the default one.
    if (fixedPage && UsesFixedFooters())
        return DefaultFooter(left, right);
    return CKepPageSettings::GetFooter(fixedPage, left, right);
}

uint16_t CRynPageSettings::DefaultFooter(bool left, bool right) const
{
    CVrxTraceScope trace(kFileId, 4);
    // Left is tested first, so it wins if both flags are set.
    if (IsMusicSheet(GetVariant()))
        return left ? 101 : right ? 102 : 201;
    return CKepPageSettings::DefaultFooter(left, right);
}
