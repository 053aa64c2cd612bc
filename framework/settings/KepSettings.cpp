/*
 * Keeps the variant and qualifier of a settings group and clones a group through its class record:
 * create, Init, then the virtual CopyFrom.
 */
#include "framework/settings/KepSettings.h"

#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 1150;
}

CKepSettings::~CKepSettings() = default;

std::unique_ptr<CKepSettings> CKepSettings::CreateCopy() const
{
    CVrxTraceScope trace(kFileId, 1);
    std::unique_ptr<CKepSettings> copy = GetClass().create();
    copy->Init(m_variant, m_qualifier);
    // Init has already set the variant and qualifier, so only the values are copied over the
    // defaults.
    copy->CopyFrom(*this, false);
    return copy;
}

void CKepSettings::Init(uint16_t variant, uint16_t qualifier)
{
    CVrxTraceScope trace(kFileId, 2);
    m_variant = variant;
    m_qualifier = qualifier;
    // Runs last, so an override of ResetDefaults already sees the new variant.
    ResetDefaults();
}

void CKepSettings::CopyFrom(const CKepSettings& other, bool copyVariant)
{
    CVrxTraceScope trace(kFileId, 3);
    if (copyVariant) {
        m_variant = other.m_variant;
        m_qualifier = other.m_qualifier;
    }
}

bool CKepSettings::IsSameVariant(const CKepSettings& other) const
{
    CVrxTraceScope trace(kFileId, 4);
    return m_variant == other.m_variant && m_qualifier == other.m_qualifier;
}
