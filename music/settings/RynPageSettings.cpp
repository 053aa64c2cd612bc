#include "music/settings/RynPageSettings.h"

namespace {
bool IsMusicSheet(uint16_t kind)
{
    return kind >= 5 && kind <= 7;
}
} // namespace

bool CRynPageSettings::UsesFixedFooters() const
{
    return IsMusicSheet(GetVariant()) || CKepPageSettings::UsesFixedFooters();
}

uint16_t CRynPageSettings::GetFooter(bool fixedPage, bool left, bool right) const
{
    if (fixedPage && UsesFixedFooters())
        return DefaultFooter(left, right);
    return CKepPageSettings::GetFooter(fixedPage, left, right);
}

uint16_t CRynPageSettings::DefaultFooter(bool left, bool right) const
{
    if (IsMusicSheet(GetVariant()))
        return left ? 101 : right ? 102 : 201;
    return CKepPageSettings::DefaultFooter(left, right);
}
