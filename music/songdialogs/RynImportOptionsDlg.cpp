#include "music/songdialogs/RynImportOptionsDlg.h"

#include "common/VrxFormat.h"
#include "common/VrxTraceScope.h"
#include "music/basics/MusicTime.h"
#include "music/songdialogs/RynDialogItems.h"
#include "music/songdialogs/SongDialogText.h"
#include "platform/core/Cp1252.h"
#include "platform/resources/KepResources.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>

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

std::vector<std::string> Fields(int stringId)
{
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

uint32_t Fraction(int numerator, int denominator)
{
    return uint32_t(numerator) << 16 | uint32_t(denominator);
}

} // namespace

CRynImportOptionsDlg::CRynImportOptionsDlg(const ChordExtractOptions* options, QWidget* parent)
    : CKepDialog(kDialogId, parent)
{
    if (options != nullptr)
        m_options = *options;
}

CRynImportOptionsDlg::CRynImportOptionsDlg(const MidiImportOptions* options, QWidget* parent)
    : CKepDialog(kDialogId, parent, 1) // Help tells the import options from the extraction ones
    , m_importMode(true)
{
    if (options != nullptr)
        m_import = *options;
}

bool CRynImportOptionsDlg::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 1);
    CKepDialog::OnInitDialog();
    QString caption = windowTitle();
    caption.replace(QStringLiteral("%s"), QString::fromStdString(Cp1252ToUtf8(
            RynTextField(RynDialogText(kModeNames), m_importMode ? 0 : 1))));
    setWindowTitle(caption);
    QWidget* area = GetDlgItem(kRows);
    if (area == nullptr)
        return true;
    auto* grid = new QGridLayout(area);
    grid->setContentsMargins(0, 0, 0, 0);
    if (m_importMode) {
        AddImportRows();
        return true;
    }
    const std::vector<std::string> names = Fields(kRowNames);
    const auto name = [&names](size_t i) { return i < names.size() ? names[i] : std::string(); };
    AddRow(kChordTones, name(0), {3, 4, 5, 6, 7, 8}, {"3", "4", "5", "6", "7", "8"}, m_options.chordTones);
    AddRow(kChordInversions, name(1), {0, 1, 2}, Fields(kInversionNames), m_options.chordInversions);
    std::vector<int> durations;
    std::vector<std::string> durationTexts;
    for (const int denominator : {6, 3, 2}) {
        durations.push_back(int(Fraction(1, denominator)));
        durationTexts.push_back(VrxFormatText(KepLoadString(kQuarterPart), {denominator}));
    }
    durations.push_back(int(Fraction(1, 1)));
    durationTexts.push_back(VrxFormatText(KepLoadString(kWholeQuarters), {1}));
    AddRow(kMinimumDuration, name(2), durations, durationTexts, int(m_options.minimumDuration));
    AddRow(kSnapToBeat, name(3), {0, 1}, Fields(kNoYes), m_options.snapToBeat);
    AddRow(kMergeSubtriads, name(4), {0, 1}, Fields(kNoYes), m_options.mergeSubtriads);
    AddRow(kBassGuide, name(5), m_options.guideValues, m_options.guideTexts, m_options.bassGuideTrack);
    AddRow(kMultitone, name(6), {0, 1}, Fields(kDisableEnable), m_options.multitoneEvents);
    return true;
}

void CRynImportOptionsDlg::AddRow(int rowId, const std::string& name, const std::vector<int>& values,
                                  const std::vector<std::string>& texts, int value)
{
    auto* grid = static_cast<QGridLayout*>(GetDlgItem(kRows)->layout());
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(QString::fromStdString(Cp1252ToUtf8(name))), row, 0);
    auto* combo = new QComboBox;
    for (size_t i = 0; i < values.size() && i < texts.size(); ++i) {
        combo->addItem(QString::fromStdString(Cp1252ToUtf8(texts[i])), values[i]);
        if (values[i] == value)
            combo->setCurrentIndex(int(i));
    }
    grid->addWidget(combo, row, 1);
    m_rows.emplace_back(rowId, combo);
}

void CRynImportOptionsDlg::AddImportRows()
{
    const std::vector<std::string> names = Fields(kImportRowNames);
    const auto name = [&names](size_t i) { return i < names.size() ? names[i] : std::string(); };
    auto* grid = static_cast<QGridLayout*>(GetDlgItem(kRows)->layout());
    // The origin tick is typed, within the bounds the import found.
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(QString::fromStdString(Cp1252ToUtf8(name(0)))), row, 0);
    m_origin = new QSpinBox;
    const int32_t lowest = m_import.lowestOrigin == KEP_NONE ? 0 : m_import.lowestOrigin;
    const int32_t highest = m_import.firstNoteTick == KEP_NONE ? std::max(lowest, 0) : m_import.firstNoteTick;
    m_origin->setRange(std::min(lowest, highest), std::max(lowest, highest));
    m_origin->setValue(m_import.originTick == KEP_NONE ? 0 : m_import.originTick);
    grid->addWidget(m_origin, row, 1);
    std::vector<int> resolutions;
    std::vector<std::string> resolutionTexts;
    for (int i = 0; i < kResolutionCount; ++i) {
        resolutions.push_back(GetResolutionAt(i));
        resolutionTexts.push_back(std::to_string(resolutions.back()));
    }
    AddRow(kTicksPerQtn, name(1), resolutions, resolutionTexts, m_import.ticksPerQtn);
    AddRow(kMasterVolume, name(2), {0, 1, 2}, Fields(kVolumeSources), m_import.masterVolume);
    AddRow(kCombineDrums, name(3), {0, 1}, Fields(kNoYes), m_import.combineDrums);
    // One bar in the singular, two in the plural, of the bar term in use.
    const std::string bars = RynExpandBarWord(KepLoadString(kBarCount));
    std::string one = VrxFormatText(bars, {1});
    if (!one.empty())
        one.pop_back();
    AddRow(kPickupLength, name(4), {0, 1, 2}, {RynDialogText(kNone), one, VrxFormatText(bars, {2})},
           m_import.pickupLength);
    AddRow(kVoiceBank, name(5), {0, 1}, Fields(kIgnorePreserve), m_import.voiceBank);
    AddRow(kEventControls, name(6), {0, 1}, Fields(kIgnorePreserve), m_import.eventControls);
}

QComboBox* CRynImportOptionsDlg::GetRow(int rowId) const
{
    for (const auto& [id, combo] : m_rows)
        if (id == rowId)
            return combo;
    return nullptr;
}

int CRynImportOptionsDlg::RowValue(int rowId) const
{
    const QComboBox* combo = GetRow(rowId);
    return combo != nullptr && combo->currentIndex() >= 0 ? combo->currentData().toInt() : 0;
}

void CRynImportOptionsDlg::OnOK()
{
    CVrxTraceScope trace(kFileId, 2);
    if (m_importMode) {
        if (m_origin != nullptr) {
            m_origin->interpretText();
            m_import.originTick = m_origin->value();
        }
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
    if (!m_options.guideValues.empty())
        m_options.bassGuideTrack = RowValue(kBassGuide);
    m_options.multitoneEvents = RowValue(kMultitone);
    CKepDialog::OnOK();
}
