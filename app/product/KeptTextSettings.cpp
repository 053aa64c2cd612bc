/*
 * Copies a kept-text group together with its raw values.
 */
#include "app/product/KeptTextSettings.h"

#include "common/VrxTrace.h"

void CKeptTextSettings::CopyFrom(const CKepSettings& other, bool copyVariant)
{
    const auto* source = dynamic_cast<const CKeptTextSettings*>(&other);
    // Tested before anything is copied, so a group of another type leaves this one unchanged.
    if (source == nullptr) {
        AssertFail(1701);
        return;
    }
    CKepSettings::CopyFrom(other, copyVariant);
    m_values = source->m_values;
}
