#include "app/product/TitleSettings.h"

#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 9214;

} // namespace

CTitleSettings::CTitleSettings()
    : m_subtitle("Subtitle")
{
    CVrxTraceScope trace(kFileId, 1);
}

std::string CTitleSettings::GetDefaultTitle() const
{
    CVrxTraceScope trace(kFileId, 2);
    return "Harmonova";
}

const char* CTitleSettings::GetShowItemLabel(bool first) const
{
    CVrxTraceScope trace(kFileId, 3);
    return first ? nullptr : m_subtitle.c_str();
}
