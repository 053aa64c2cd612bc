/*
 * Registers the music layer's item rows and adds its own rules to what the base class does on
 * reading, on reset and for question texts. The values are reached by item id through the base's
 * GetItem and SetItem. Each comparison method hands a fixed id list to Differ, so two copies of
 * the settings can be compared one area at a time.
 */
#include "music/settings/RynGeneralSettings.h"

#include "common/VrxTraceScope.h"

#include <iterator>

namespace {
constexpr uint16_t kFileId = 2200;

constexpr int32_t kUndoDepths[] = { 1, 2, 5, 10, 20, 40, 60, 80, 100, kKepItemNone };
// Bits 5, 7, 9, 12 and 14 are set. The 0x10A0 in the row of item 202 uses 5, 7 and 12 of them.
constexpr int32_t kBlackKeys = 0x52A0;

constexpr KepItemDef kMusicItems[] = {
    { 201, 1, 12, 1, nullptr, 0 },
    { 202, 0, kBlackKeys, 0x10A0, nullptr, 0 },
    { 203, 0, 3, 3, nullptr, 10569 },
    { 204, 0, 1, 1, nullptr, 6291 },
    { 205, 0, 1, 0, nullptr, 6292 },
    { 206, 0, 1, 1, nullptr, 6289 },
    { 207, 0, 3, 1, nullptr, 10547 },
    { 208, 0, 1, 1, nullptr, 6290 },
    { 209, 0, 1, 0, nullptr, 10544 },
    { 210, 0, 1, 1, nullptr, 10545 },
    { 211, 1, 100, 20, kUndoDepths, 0 },
    { 212, 0, 1, 0, nullptr, 0 },
    { 213, 0, 1, 1, nullptr, 6290 },
    { 214, 0, 1, 1, nullptr, 6290 },
    { 215, 0, 1, 1, nullptr, 6285 },
    { 216, 1, 3, 1, nullptr, 6190 },
    { 232, 0, 1, 1, nullptr, 6290 },
    { 233, 0, 1, 1, nullptr, 6290 },
    { 234, 0, 1, 1, nullptr, 6290 },
    { 235, 0, 1, 1, nullptr, 6290 },
    { 236, 0, 1, 1, nullptr, 6290 },
    { 237, 0, 1, 1, nullptr, 6290 },
};

// Taking the list by reference lets N be deduced, so the count passed on cannot drift from the
// ids.
template <size_t N>
bool Differ(const CRynGeneralSettings& a, const CRynGeneralSettings& b, const uint16_t (&ids)[N])
{
    CVrxTraceScope trace(kFileId, 4);
    return a.AnyItemDiffers(int(N), ids, b);
}
} // namespace

CRynGeneralSettings::CRynGeneralSettings()
{
    CVrxTraceScope trace(kFileId, 1);
    // The initializer of the static runs once, at the first construction; the comma expression
    // turns the call into the stored true.
    static const bool registered = (RegisterItemDefs(int(std::size(kMusicItems)), kMusicItems), true);
    (void)registered;
}

bool CRynGeneralSettings::ReadFromMap(const KepStringMap& map)
{
    CVrxTraceScope trace(kFileId, 2);
    if (!CKepGeneralSettings::ReadFromMap(map))
        return false;
    // An upper bound alone would not do: 1 is smaller than kBlackKeys but has a bit outside it, so
    // it is refused. A missing item passes.
    return !IsItem(202) || (GetItem(202) & ~kBlackKeys) == 0;
}

void CRynGeneralSettings::ResetDefaults()
{
    CVrxTraceScope trace(kFileId, 3);
    // The level has to be fetched before the base reset; if there was none, nothing is written
    // back.
    const bool keepLevel = Items().count(216) != 0;
    const int32_t level = keepLevel ? GetItem(216) : 0;
    CKepGeneralSettings::ResetDefaults();
    if (keepLevel)
        SetItem(216, level);
}

uint32_t CRynGeneralSettings::GetQuestionText(uint16_t id) const
{
    CVrxTraceScope trace(kFileId, 5);
    // The table rows of 232 to 237 all carry 6290, so their separate numbers have to come from
    // here.
    switch (id) {
    case 232:
        return 10561;
    case 233:
        return 10575;
    case 234:
        return 10582;
    case 235:
        return 10583;
    case 236:
        return 10585;
    case 237:
        return 10601;
    default:
        return CKepGeneralSettings::GetQuestionText(id);
    }
}

bool CRynGeneralSettings::BarTermItemChanged(const CRynGeneralSettings& other) const
{
    CVrxTraceScope trace(kFileId, 6);
    static constexpr uint16_t kIds[] = { 210 };
    return Differ(*this, other, kIds);
}

bool CRynGeneralSettings::NoteNameItemsChanged(const CRynGeneralSettings& other) const
{
    CVrxTraceScope trace(kFileId, 7);
    static constexpr uint16_t kIds[] = { 202, 203, 212 };
    return Differ(*this, other, kIds);
}

bool CRynGeneralSettings::NoteOrderItemChanged(const CRynGeneralSettings& other) const
{
    CVrxTraceScope trace(kFileId, 8);
    static constexpr uint16_t kIds[] = { 201 };
    return Differ(*this, other, kIds);
}

bool CRynGeneralSettings::ViewItemsChanged(const CRynGeneralSettings& other) const
{
    CVrxTraceScope trace(kFileId, 9);
    // 101 and 102 have no row in kMusicItems but are compared by id like the others.
    static constexpr uint16_t kIds[] = { 204, 205, 101, 102, 206, 207, 215 };
    return Differ(*this, other, kIds);
}

bool CRynGeneralSettings::MidiValueItemsChanged(const CRynGeneralSettings& other) const
{
    CVrxTraceScope trace(kFileId, 10);
    static constexpr uint16_t kIds[] = { 208, 209 };
    return Differ(*this, other, kIds);
}

bool CRynGeneralSettings::UndoItemChanged(const CRynGeneralSettings& other) const
{
    CVrxTraceScope trace(kFileId, 11);
    static constexpr uint16_t kIds[] = { 211 };
    return Differ(*this, other, kIds);
}
