/*
 * Supplies title page texts from string resources: the subtitle is loaded once at construction,
 * the default title again on every call.
 */
#include "app/product/TitleSettings.h"

#include "common/VrxTraceScope.h"
#include "platform/resources/KepResources.h"

namespace {
constexpr uint16_t kFileId = 9214;
constexpr uint32_t kDefaultTitleString = 26636;
constexpr uint32_t kSubtitleString = 26641;
} // namespace

CTitleSettings::CTitleSettings()
    : m_subtitle(KepLoadString(kSubtitleString))
{
    CVrxTraceScope trace(kFileId, 1);
}

std::string CTitleSettings::GetDefaultTitle() const
{
    CVrxTraceScope trace(kFileId, 2);
    return KepLoadString(kDefaultTitleString);
}

const char* CTitleSettings::GetShowItemLabel(bool first) const
{
    CVrxTraceScope trace(kFileId, 3);
    // The pointer refers into m_subtitle, so it must not outlive this object.
    return first ? nullptr : m_subtitle.c_str();
}
