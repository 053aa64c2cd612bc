/*
 * Edits the export options in place: a type list and a grid of option rows show what the options
 * hold, and a change in either is written straight back. The span is different, as it stays in the
 * range control and is read through GetBound. The grid rows point to value and text lists that are
 * members of the page, so these are filled before the rows are built and must stay put while the
 * grid uses them. Setup has to come before the dialog is initialised.
 */
#include "music/songdialogs/RynExportContentPage.h"

#include "common/VrxFormat.h"
#include "common/VrxTrace.h"
#include "framework/controls/KepCtrl.h"
#include "framework/controls/KepListBox.h"
#include "framework/controls/KepPropGridCtrl.h"
#include "framework/drawing/KepAppIcon.h"
#include "framework/drawing/KepThemeXP.h"
#include "music/basics/NoteNames.h"
#include "music/settings/RynExportSettings.h"
#include "music/songdialogs/RynDialogItems.h"
#include "music/songdialogs/RynExportSheet.h"
#include "music/songdialogs/RynPartPageSupport.h"
#include "music/songdialogs/RynRangeCtrl.h"
#include "music/songdialogs/RynSectionRangeDlg.h"
#include "music/songdialogs/SongDialogText.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/UiDefs.h"
#include "common/VrxTraceScope.h"

#include <QPainter>

namespace {
constexpr uint16_t kFileId = 2122;
}  // namespace

namespace {

constexpr int kRowLabels = 10383;
constexpr int kNone = 6144;
constexpr int kBarCount = 10334;
constexpr int kOff = 6244;
constexpr int kOn = 6245;
constexpr int kIncludeTexts = 10382;
constexpr int kYesNo = 6290;
constexpr int kTypeNames = 10395;
constexpr uint32_t kTypeIcons[] = {9550, 9549, 9582};

// Uses the icon provider shared by the controls when there is one; otherwise an icon is loaded
// from the resources by its id.
CKepIconListBox* MakeTypeList()
{
    CVrxTraceScope trace(kFileId, 1);
    if (KepIconProvider* icons = CKepCtrl::Icons())
        return new CKepIconListBox(icons);
    return new CKepIconListBox([](uint32_t id) { return KepIconFromResource(id); });
}

} // namespace

CRynExportContentPage::CRynExportContentPage()
    : CKepPropertyPage(kDialogId, 0)
    , m_range(new CRynRangeCtrl)
    , m_types(MakeTypeList())
    , m_grid(new CKepPropGridCtrl)
{
}

// A control with a Qt parent is deleted by that parent; one without, as when the dialog was never
// initialised, is deleted here.
CRynExportContentPage::~CRynExportContentPage()
{
    CVrxTraceScope trace(kFileId, 2);
    for (QWidget* control : std::initializer_list<QWidget*>{m_range, m_types, m_grid})
        if (control->parent() == nullptr)
            delete control;
}

// Keeps the options pointer, so the options must outlive the page's use of them.
void CRynExportContentPage::Setup(const RynBarSpanSetup& span, RynExportOptions* options)
{
    CVrxTraceScope trace(kFileId, 3);
    m_range->SetRange(span, RynExpandBarWord("#Bar#"));
    m_options = options;
}

int32_t CRynExportContentPage::GetBound(bool first) const
{
    CVrxTraceScope trace(kFileId, 4);
    return m_range->GetBound(first);
}

void CRynExportContentPage::BuildLists()
{
    CVrxTraceScope trace(kFileId, 5);
    m_countOffValues = {0, 1, 2};
    const std::string bars = RynDialogText(kBarCount);
    // The text for one bar is made from the plural by cutting its last byte: "1 Bars" would become
    // "1 Bar". The check is needed because pop_back on an empty string is undefined.
    std::string one = VrxFormatText(bars, {1});
    if (!one.empty())
        one.pop_back(); // the singular bar word
    m_countOffTexts = {RynDialogText(kNone), one, VrxFormatText(bars, {2})};
    m_metronomeValues = {0, 1};
    m_metronomeTexts = {RynDialogText(kOff), RynDialogText(kOn)};
    rynpart::FillChoices(RynDialogText(kIncludeTexts), 0, m_muteValues, m_muteTexts);
    rynpart::FillChoices(RynDialogText(kYesNo), 0, m_yesNoValues, m_yesNoTexts);
    m_transposeValues.clear();
    m_transposeTexts.clear();
    // Runs from an octave up to an octave down, 25 entries with the highest first; 0 reads as the
    // none text instead of an interval.
    for (int semitones = 12; semitones >= -12; --semitones) {
        m_transposeValues.push_back(semitones);
        m_transposeTexts.push_back(semitones == 0 ? RynDialogText(kNone) : FormatInterval(semitones));
    }
}

bool CRynExportContentPage::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 6);
    if (m_options == nullptr)
        AssertFail(259);
    CKepPropertyPage::OnInitDialog();
    m_range->CreateFromItem(this, kSpan);
    if (m_grid->CreateFromItem(this, kGrid))
        rynpart::ColourGrid(*m_grid, KepGetSysColor(COLOR_WINDOWTEXT), KepGetSysColor(COLOR_WINDOW), 19, 17);
    if (RynReplaceItem(m_types, this, kTypes)) {
        const std::string names = RynDialogText(kTypeNames);
        for (int i = 0; i < 3; ++i)
            m_types->AddItem(RynTextField(names, i), kTypeIcons[i]);
        // Types count from 1 and list rows from 0, so type 3 is row 2. The row is set before the
        // signal is connected, so showing the stored type does not write it back.
        if (m_options != nullptr)
            m_types->setCurrentRow(m_options->type - 1);
        // Row -1 means no current item; it is skipped, or the type would become 0, which no row
        // stands for.
        connect(m_types, &QListWidget::currentRowChanged, this, [this](int row) {
            if (m_options != nullptr && row >= 0)
                m_options->type = uint16_t(row + 1);
        });
    }
    BuildLists();
    if (m_options != nullptr)
        BuildRows();
    return true;
}

void CRynExportContentPage::BuildRows()
{
    CVrxTraceScope trace(kFileId, 7);
    const std::string labels = RynDialogText(kRowLabels);
    const auto add = [&](int32_t id, uint32_t type, const std::vector<int32_t>* values,
                         const std::vector<std::string>* texts, int32_t value) {
        CKepPropRow row;
        row.id = id;
        row.type = type;
        // Labels follow the id numbers, not the order on screen: kRowTrim, 105, takes field 4.
        row.name = RynTextField(labels, id - kRowLoops);
        row.values = values;
        row.texts = texts;
        if (id == kRowLoops) {
            row.minimum = 1;
            row.maximum = 99;
            row.enabled = m_options->trimSpan;
        }
        m_grid->AddRow(row, value, false);
    };
    add(kRowTrim, KEP_ROW_LIST, &m_yesNoValues, &m_yesNoTexts, m_options->trimSpan ? 1 : 0);
    // An untrimmed span shows one loop whatever count is stored.
    add(kRowLoops, KEP_ROW_INTEGER, nullptr, nullptr, m_options->trimSpan ? m_options->loopCount : 1);
    add(kRowTranspose, KEP_ROW_LIST, &m_transposeValues, &m_transposeTexts, m_options->transpose);
    add(kRowCountOff, KEP_ROW_LIST, &m_countOffValues, &m_countOffTexts, m_options->countOff);
    add(kRowMetronome, KEP_ROW_LIST, &m_metronomeValues, &m_metronomeTexts, m_options->metronome ? 1 : 0);
    add(kRowMuted, KEP_ROW_LIST, &m_muteValues, &m_muteTexts, m_options->muteTracks ? 1 : 0);
}

// Takes the grid's current row as the changed one, so nothing is stored without a current row. The
// row's id, not its position, picks the option.
void CRynExportContentPage::OnOptionChanged()
{
    CVrxTraceScope trace(kFileId, 8);
    const int row = m_grid->GetCurrentRow();
    if (row == KEP_NONE || m_options == nullptr)
        return;
    const int32_t value = m_grid->GetValue(row);
    switch (m_grid->GetRowId(row)) {
    case kRowLoops: m_options->loopCount = value; break;
    case kRowCountOff: m_options->countOff = value; break;
    case kRowMetronome: m_options->metronome = value != 0; break;
    case kRowMuted: m_options->muteTracks = value != 0; break;
    case kRowTranspose: m_options->transpose = value; break;
    case kRowTrim: {
        m_options->trimSpan = value != 0;
        const int loops = m_grid->FindRow(kRowLoops);
        m_grid->SetRowEnabled(loops, m_options->trimSpan);
        // Turning trimming off puts the count back to 1 in the options and in the grid, so the
        // disabled row and the stored value agree. The earlier count does not return when trimming
        // is turned on again.
        if (!m_options->trimSpan) {
            m_options->loopCount = 1;
            m_grid->SetValue(loops, 1);
        }
        break;
    }
    default:
        AssertFail(361);
        break;
    }
}

bool CRynExportContentPage::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 9);
    if (id == kGrid) {
        if (code == KEP_GN_CHANGED)
            OnOptionChanged();
        else if (code == KEP_GN_TABOUT || code == KEP_GN_UPOUT || code == KEP_GN_DOWNOUT)
            rynpart::TabOutOfGrid(*m_grid, code);
        return true;
    }
    if (id == kSpan) {
        // The two bounds go unused here, because GetBound asks the range control itself.
        int32_t first = 0;
        int32_t last = 0;
        if (RynHandleRangeNotify(m_range, code, first, last))
            return true;
    }
    return CKepPropertyPage::OnCommand(id, code, lParam);
}

// The Export To list sits in an edit-box frame of the theme.
void CRynExportContentPage::paintEvent(QPaintEvent* event)
{
    CVrxTraceScope trace(kFileId, 10);
    // The base paints first, so that it cannot cover the frame.
    CKepPropertyPage::paintEvent(event);
    QPainter painter(this);
    KepPainterDC dc(painter);
    CKepThemeXP().DrawEditFramesAroundItems(dc, 0, this, {kTypes}, 1);
}
