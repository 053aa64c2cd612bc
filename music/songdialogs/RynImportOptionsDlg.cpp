/*
 * Shows the options of a MIDI import or of a chord extraction as rows of a property grid and
 * writes the edited values into the dialog's own copy. The constructor used decides the mode,
 * OnInitDialog builds the rows for it, and OnOK reads them back by row id. List rows carry
 * pointers into m_listValues and m_listTexts, so a slot is filled completely before its row is
 * added and is not touched afterwards. The caller's struct is never written; the getters give out
 * the result.
 */
#include "music/songdialogs/RynImportOptionsDlg.h"

#include "common/VrxFormat.h"
#include "common/VrxTraceScope.h"
#include "framework/controls/KepPropGridCtrl.h"
#include "music/basics/MusicTime.h"
#include "music/songdialogs/RynDialogItems.h"
#include "music/songdialogs/RynPartPageSupport.h"
#include "music/songdialogs/SongDialogText.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/resources/KepResources.h"
#include "platform/ui/UiDefs.h"
#include "platform/ui/VrxWindowTree.h"

#include <algorithm>

namespace {

constexpr uint16_t kFileId = 2227;
constexpr int kRowNames = 10364;
constexpr int kModeNames = 10573;
constexpr int kInversionNames = 10463;
constexpr int kQuarterPart = 10487;
constexpr int kWholeQuarters = 10488;
constexpr int kNoYes = 6290;
constexpr int kDisableEnable = 6285;
constexpr int kImportRowNames = 10464;
constexpr int kVolumeSources = 10377;
constexpr int kIgnorePreserve = 10470;
constexpr int kNone = 6144;
constexpr int kBarCount = 10334;
constexpr int kResolutionCount = 21;

// Asks for field 0, 1, 2 and so on until an empty one comes back. That is the loop's only end, so
// an empty field closes the list even when others follow: "A", "B", "", "C" gives A and B.
std::vector<std::string> Fields(int stringId)
{
    CVrxTraceScope trace(kFileId, 9);
    std::vector<std::string> fields;
    const std::string text = RynDialogText(stringId);
    for (int i = 0;; ++i) {
        std::string field = RynTextField(text, i);
        if (field.empty())
            break;
        fields.push_back(field);
    }
    return fields;
}

// Packs a fraction with the numerator in the upper 16 bits and the denominator in the lower: 1/6
// becomes 0x00010006. Both must fit 16 bits, or the denominator would run into the numerator.
uint32_t Fraction(int numerator, int denominator)
{
    CVrxTraceScope trace(kFileId, 10);
    return uint32_t(numerator) << 16 | uint32_t(denominator);
}

// The list rows' places in the dialog's value and text lists.
enum ListSlot { kResolutions, kVolumeSlot, kPickupSlot, kTonesSlot, kInversionSlot, kDurationSlot, kGuideSlot };

} // namespace

// A null pointer leaves the struct at its defaults. m_importMode stays false here, which selects
// the extraction rows.
CRynImportOptionsDlg::CRynImportOptionsDlg(const ChordExtractOptions* options, QWidget* parent)
    : CKepDialog(kDialogId, parent)
    , m_grid(new CKepPropGridCtrl)
{
    CVrxTraceScope trace(kFileId, 11);
    if (options != nullptr)
        m_options = *options;
}

CRynImportOptionsDlg::CRynImportOptionsDlg(const MidiImportOptions* options, QWidget* parent)
    : CKepDialog(kDialogId, parent, 1) // Help tells the import options from the extraction ones
    , m_importMode(true)
    , m_grid(new CKepPropGridCtrl)
{
    CVrxTraceScope trace(kFileId, 12);
    if (options != nullptr)
        m_import = *options;
}

// OnInitDialog nulls m_grid after deleting a grid it could not place, so that grid is not deleted
// a second time here.
CRynImportOptionsDlg::~CRynImportOptionsDlg()
{
    CVrxTraceScope trace(kFileId, 13);
    // A grid that never took its item's place has no parent to delete it.
    if (m_grid != nullptr && m_grid->parent() == nullptr)
        delete m_grid;
}

bool CRynImportOptionsDlg::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 1);
    CKepDialog::OnInitDialog();
    // A grid that cannot take its item's place is dropped and the dialog opens without it; the
    // null pointer is what the other methods test for.
    if (!m_grid->CreateFromItem(this, kRows)) {
        delete m_grid;
        m_grid = nullptr;
        return true;
    }
    rynpart::ColourGrid(*m_grid, KepGetSysColor(COLOR_WINDOWTEXT), KepGetSysColor(COLOR_WINDOW), 18, 18);
    // Field 0 of the mode names belongs to the import, field 1 to the extraction.
    VrxReplaceInWindowText(this, "%s", RynTextField(RynDialogText(kModeNames), m_importMode ? 0 : 1));
    if (m_importMode)
        AddImportRows(Fields(kImportRowNames));
    else
        AddExtractRows(Fields(kRowNames));
    return true;
}

// Entry i of texts names entry i of values, and value is the stored number itself, not its place
// in the list: four chord tones are passed as 4, although 4 stands at index 1 of 3 to 8.
void CRynImportOptionsDlg::AddRow(int rowId, const std::string& name, const std::vector<int32_t>* values,
                                  const std::vector<std::string>* texts, int32_t value)
{
    CVrxTraceScope trace(kFileId, 3);
    CKepPropRow row;
    row.id = rowId;
    row.type = KEP_ROW_LIST;
    row.name = name;
    row.values = values;
    row.texts = texts;
    m_grid->AddRow(row, value, false);
}

// The value is narrowed to 0 or 1 to match a switch's two states, so a stored 4 is passed as 1.
void CRynImportOptionsDlg::AddSwitch(int rowId, const std::string& name, int stringId, int32_t value)
{
    CVrxTraceScope trace(kFileId, 4);
    CKepPropRow row;
    row.id = rowId;
    row.type = KEP_ROW_SWITCH;
    row.name = name;
    row.parameter = stringId;
    m_grid->AddRow(row, value != 0 ? 1 : 0, false);
}

void CRynImportOptionsDlg::AddImportRows(const std::vector<std::string>& names)
{
    CVrxTraceScope trace(kFileId, 5);
    // The index is the row's fixed place in the names string. A string with too few fields gives a
    // row without a name instead of a read past the end.
    const auto name = [&names](size_t i) { return i < names.size() ? names[i] : std::string(); };
    // The origin tick is typed, signed, within the bounds the import found.
    CKepPropRow origin;
    origin.id = kOriginTick;
    origin.type = KEP_ROW_INTEGER;
    origin.flags = KEP_ROWF_SIGNS;
    origin.name = name(0);
    // KEP_NONE marks a bound that was not found. With no lowest origin and a first note at 960 the
    // range is 0 to 960; with a lowest origin of -480 and no note it is -480 to 0.
    const int32_t lowest = m_import.lowestOrigin == KEP_NONE ? 0 : m_import.lowestOrigin;
    const int32_t highest = m_import.firstNoteTick == KEP_NONE ? std::max(lowest, 0) : m_import.firstNoteTick;
    // The bounds can arrive the wrong way round: an unknown lowest origin counts as 0, and a first
    // note at -240 then lies below it, which gives -240 to 0.
    origin.minimum = std::min(lowest, highest);
    origin.maximum = std::max(lowest, highest);
    m_grid->AddRow(origin, m_import.originTick == KEP_NONE ? 0 : m_import.originTick, false);
    for (int i = 0; i < kResolutionCount; ++i) {
        m_listValues[kResolutions].push_back(GetResolutionAt(i));
        // The text is made from the value just added, which keeps the two lists in step.
        m_listTexts[kResolutions].push_back(std::to_string(m_listValues[kResolutions].back()));
    }
    AddRow(kTicksPerQtn, name(1), &m_listValues[kResolutions], &m_listTexts[kResolutions], m_import.ticksPerQtn);
    // The stored value is the place of its text in the string, so the order of the fields there
    // must not change.
    m_listValues[kVolumeSlot] = {0, 1, 2};
    m_listTexts[kVolumeSlot] = Fields(kVolumeSources);
    AddRow(kMasterVolume, name(2), &m_listValues[kVolumeSlot], &m_listTexts[kVolumeSlot], m_import.masterVolume);
    AddSwitch(kCombineDrums, name(3), kNoYes, m_import.combineDrums);
    // One bar in the singular, two in the plural, of the bar term in use.
    const std::string bars = RynExpandBarWord(KepLoadString(kBarCount));
    // The singular is the formatted text less its last character, as "bar" from "bars", so the
    // term's plural has to differ by one final letter. The test is needed because pop_back on an
    // empty string is undefined.
    std::string one = VrxFormatText(bars, {1});
    if (!one.empty())
        one.pop_back();
    m_listValues[kPickupSlot] = {0, 1, 2};
    m_listTexts[kPickupSlot] = {RynDialogText(kNone), one, VrxFormatText(bars, {2})};
    AddRow(kPickupLength, name(4), &m_listValues[kPickupSlot], &m_listTexts[kPickupSlot], m_import.pickupLength);
    AddSwitch(kVoiceBank, name(5), kIgnorePreserve, m_import.voiceBank);
    AddSwitch(kEventControls, name(6), kIgnorePreserve, m_import.eventControls);
}

void CRynImportOptionsDlg::AddExtractRows(const std::vector<std::string>& names)
{
    CVrxTraceScope trace(kFileId, 6);
    const auto name = [&names](size_t i) { return i < names.size() ? names[i] : std::string(); };
    for (int tones = 3; tones <= 8; ++tones) {
        m_listValues[kTonesSlot].push_back(tones);
        m_listTexts[kTonesSlot].push_back(std::to_string(tones));
    }
    AddRow(kChordTones, name(0), &m_listValues[kTonesSlot], &m_listTexts[kTonesSlot], m_options.chordTones);
    m_listValues[kInversionSlot] = {0, 1, 2};
    m_listTexts[kInversionSlot] = Fields(kInversionNames);
    AddRow(kChordInversions, name(1), &m_listValues[kInversionSlot], &m_listTexts[kInversionSlot],
           m_options.chordInversions);
    // Lengths rise from 1/6 through 1/3 and 1/2 of a quarter to a whole one, but the packed
    // numbers do not: 1/6 is 65542 and 1/2 is 65538. Compare them for equality, not for size.
    for (const int denominator : {6, 3, 2}) {
        m_listValues[kDurationSlot].push_back(int32_t(Fraction(1, denominator)));
        m_listTexts[kDurationSlot].push_back(VrxFormatText(KepLoadString(kQuarterPart), {denominator}));
    }
    m_listValues[kDurationSlot].push_back(int32_t(Fraction(1, 1)));
    m_listTexts[kDurationSlot].push_back(VrxFormatText(KepLoadString(kWholeQuarters), {1}));
    AddRow(kMinimumDuration, name(2), &m_listValues[kDurationSlot], &m_listTexts[kDurationSlot],
           int32_t(m_options.minimumDuration));
    AddSwitch(kSnapToBeat, name(3), kNoYes, m_options.snapToBeat);
    AddSwitch(kMergeSubtriads, name(4), kNoYes, m_options.mergeSubtriads);
    m_listValues[kGuideSlot].assign(m_options.guideValues.begin(), m_options.guideValues.end());
    m_listTexts[kGuideSlot] = m_options.guideTexts;
    // Missing guide texts are filled with empty ones and surplus texts cut, so that each value has
    // exactly one text.
    m_listTexts[kGuideSlot].resize(m_listValues[kGuideSlot].size());
    AddRow(kBassGuide, name(5), &m_listValues[kGuideSlot], &m_listTexts[kGuideSlot], m_options.bassGuideTrack);
    AddSwitch(kMultitone, name(6), kDisableEnable, m_options.multitoneEvents);
}

// Answers 0 when there is no grid or no row with this id.
int32_t CRynImportOptionsDlg::RowValue(int rowId) const
{
    CVrxTraceScope trace(kFileId, 7);
    if (m_grid == nullptr)
        return 0;
    const int row = m_grid->FindRow(rowId);
    return row >= 0 && row < m_grid->GetRowCount() ? m_grid->GetValueById(rowId) : 0;
}

bool CRynImportOptionsDlg::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 8);
    // Only the codes for leaving the grid need work; its other notifications are consumed here and
    // do not reach the base class.
    if (id == kRows && m_grid != nullptr) {
        if (code == KEP_GN_TABOUT || code == KEP_GN_UPOUT || code == KEP_GN_DOWNOUT)
            rynpart::TabOutOfGrid(*m_grid, code);
        return true;
    }
    return CKepDialog::OnCommand(id, code, lParam);
}

void CRynImportOptionsDlg::OnOK()
{
    CVrxTraceScope trace(kFileId, 2);
    // This has to come before the first RowValue, which would otherwise read the row without the
    // pending input.
    if (m_grid != nullptr)
        m_grid->BeginEdit(KEP_NONE);  // a number being typed counts
    if (m_importMode) {
        m_import.originTick = RowValue(kOriginTick);
        m_import.ticksPerQtn = RowValue(kTicksPerQtn);
        m_import.masterVolume = int16_t(RowValue(kMasterVolume));
        m_import.combineDrums = RowValue(kCombineDrums);
        m_import.pickupLength = RowValue(kPickupLength);
        m_import.voiceBank = RowValue(kVoiceBank);
        m_import.eventControls = RowValue(kEventControls);
        CKepDialog::OnOK();
        return;
    }
    m_options.chordTones = RowValue(kChordTones);
    m_options.chordInversions = uint16_t(RowValue(kChordInversions));
    m_options.minimumDuration = uint32_t(RowValue(kMinimumDuration));
    m_options.snapToBeat = RowValue(kSnapToBeat);
    m_options.mergeSubtriads = RowValue(kMergeSubtriads);
    // Without guides the row has nothing to choose from, so the track the caller passed in is
    // kept.
    if (!m_options.guideValues.empty())
        m_options.bassGuideTrack = RowValue(kBassGuide);
    m_options.multitoneEvents = RowValue(kMultitone);
    CKepDialog::OnOK();
}
