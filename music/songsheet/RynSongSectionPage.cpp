/*
 * Shows a song's settings in a property grid, two sliders and a tempo box, and writes them back
 * together. User changes set an unsaved mark; leaving the page or confirming the sheet commits
 * them if that mark is set. Coming back to the page rereads only volume and tempo, as other pages
 * can change those. The tempo slider and its box are kept in step by one method that works in
 * either direction. The grid rows point into value and text lists owned by the page, and the two
 * timing rows count parts of a base that can follow the resolution.
 */
#include "music/songsheet/RynSongSectionPage.h"

#include "common/VrxTraceScope.h"
#include "framework/controls/KepDrawItem.h"
#include "framework/controls/KepPropGridCtrl.h"
#include "framework/controls/KepSliderCtrl.h"
#include "framework/controls/VrxEditCtrl.h"
#include "music/basics/MusicTime.h"
#include "music/basics/MusicValueTypes.h"
#include "music/basics/NoteNames.h"
#include "music/basics/NoteSpelling.h"
#include "music/events/RynCellDrawing.h"
#include "music/song/RynSongSettings.h"
#include "music/songdialogs/RynDialogItems.h"
#include "music/songdialogs/RynPartPageSupport.h"
#include "music/songdialogs/SongDialogText.h"
#include "music/songsheet/SongPageSupport.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/UiDefs.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPainter>

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2188;
constexpr int kRowLabels = 10333;
constexpr int kKeyFormat = 10511;
constexpr int kLineFormat = 10358;
constexpr int kPartialNames = 10548;
constexpr int kOffOn = 6296;
constexpr int kApplyToNames = 10337;
constexpr int kRetainUpdate = 10419;
constexpr int kRetainSimplify = 10606;
constexpr int kDisableEnable = 6285;
constexpr int kQuarterSuffix = 10339;
constexpr int kItemPercent = 208;
constexpr uint16_t kVolumeElement = 220;
constexpr uint16_t kTempoElement = 221;
// Tempos are held in tenths of the number shown in the box: the range is 30 to 240, and an empty
// box counts as 120.
constexpr int32_t kLowestTempo = 300;
constexpr int32_t kHighestTempo = 2400;
constexpr int32_t kEmptyTempo = 1200;

// The grid's rows in order: id (0 for a heading), row type and, for switches, the string of
// their two choices.
struct RowDef {
    // Headings share the id 0, so a row that is looked up by id needs an id of its own.
    int32_t id;
    uint32_t type;
    int choices;
};
// The order matters beyond the layout: a row's position, headings included, is also the index of
// its label in the kRowLabels text. A row added here needs its label at the same place there.
constexpr RowDef kRows[] = {
    { 0, KEP_ROW_HEADING, 0 },
    { 1, KEP_ROW_LIST, 0 },
    { 11, KEP_ROW_LIST, 0 },
    { 13, KEP_ROW_LIST, 0 },
    { 4, KEP_ROW_LIST, 0 },
    { 0, KEP_ROW_HEADING, 0 },
    { 12, KEP_ROW_LIST, 0 },
    { 15, KEP_ROW_INTEGER, 0 },
    { 0, KEP_ROW_HEADING, 0 },
    { 3, KEP_ROW_LIST, 0 },
    { 6, KEP_ROW_SWITCH, kOffOn },
    { 17, KEP_ROW_INTEGER, 0 },
    { 0, KEP_ROW_HEADING, 0 },
    { 7, KEP_ROW_SWITCH, kApplyToNames },
    { 8, KEP_ROW_SWITCH, kRetainUpdate },
    { 9, KEP_ROW_SWITCH, kRetainUpdate },
    { 10, KEP_ROW_SWITCH, kRetainUpdate },
    { 18, KEP_ROW_SWITCH, kRetainSimplify },
    { 0, KEP_ROW_HEADING, 0 },
    { 2, KEP_ROW_UNITS, 0 },
    { 5, KEP_ROW_UNITS, 0 },
    { 14, KEP_ROW_LIST, 0 },
    { 16, KEP_ROW_SWITCH, kDisableEnable },
};

// The style flag each switch row stands for.
constexpr std::pair<int32_t, uint16_t> kStyleFlagRows[] = {
    { 7, CRynSongSettings::kApplyToEachTrack },
    { 8, CRynSongSettings::kUpdateSongSettings },
    { 9, CRynSongSettings::kUpdateTrackSetup },
    { 10, CRynSongSettings::kUpdateTrackScope },
    { 18, CRynSongSettings::kSimplifyCompoundTime },
};

// Puts the value in place of the first "%d" by plain text replacement, so other percent signs do
// no harm and a format without the mark comes back unchanged.
std::string FormatNumber(const std::string& format, int32_t value)
{
    CVrxTraceScope trace(kFileId, 5);
    std::string text = format;
    if (const size_t at = text.find("%d"); at != std::string::npos)
        text.replace(at, 2, std::to_string(value));
    return text;
}

// Works like FormatNumber, but for the first "%s".
std::string FormatName(const std::string& format, const std::string& name)
{
    CVrxTraceScope trace(kFileId, 6);
    std::string text = format;
    if (const size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, name);
    return text;
}

// The lowest byte is red and the third one blue, so 0x00800000 becomes QColor(0, 0, 128), a dark
// blue.
QColor ToQColor(KepColor color)
{
    CVrxTraceScope trace(kFileId, 7);
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

// Quarter notes per line that suit a meter: as many whole bars as fit in 48 eighth notes,
// stopping once 30 are reached.
int32_t LineLengthForMeter(uint16_t meter)
{
    CVrxTraceScope trace(kFileId, 8);
    const int32_t eighths = GetBarTicks(meter, 2);
    if (eighths <= 0)
        return 16;
    int32_t filled = 0;
    // A bar of 8 eighths fills 8, 16, 24, 32 and stops there, which gives 16 quarters. A bar of 6
    // stops exactly at 30 and gives 15.
    while (filled < 30 && filled + eighths <= 48)
        filled += eighths;
    // Rounds a half quarter up: bars of 7 eighths reach 35, and (35 + 1) / 2 is 18. The limit of
    // 48 gives 24, the longest line in the list BuildLists makes.
    return (filled + 1) / 2;
}
} // namespace

// The controls exist from here on without a parent and get their place in OnInitDialog. The lists
// are filled now because AddRow hands out pointers to them.
CRynSongSectionPage::CRynSongSectionPage(bool base24)
    : CKepPropertyPage(kDialogId, 0)
    , m_base24(base24)
{
    CVrxTraceScope trace(kFileId, 9);
    m_grid = new CKepPropGridCtrl;
    m_volume = new CKepSliderCtrl;
    m_tempo = new CKepSliderCtrl;
    BuildLists();
}

// Controls that were placed in a dialog belong to their parent, and Qt deletes them with it. The
// parent test avoids deleting those twice and still frees the ones of a page that was never shown.
CRynSongSectionPage::~CRynSongSectionPage()
{
    CVrxTraceScope trace(kFileId, 10);
    for (QWidget* control : std::initializer_list<QWidget*> { m_grid, m_volume, m_tempo })
        if (control->parent() == nullptr)
            delete control;
}

// Has to come before the page is initialized: the rows are built once, and AddRow reads the lock,
// the resolution and the style flag while it makes them. The settings are borrowed, and the page
// writes straight into them when it commits.
void CRynSongSectionPage::SetSettings(CRynSongSettings* settings, bool isProtected)
{
    CVrxTraceScope trace(kFileId, 11);
    m_settings = settings;
    m_protected = isProtected;
}

// Fills the lists in pairs, where the value and the text at the same index belong together. The
// vectors are members since the rows only point to them, so they must outlive the grid's use of
// them.
void CRynSongSectionPage::BuildLists()
{
    CVrxTraceScope trace(kFileId, 12);
    m_resolutionValues.clear();
    m_resolutionTexts.clear();
    for (int32_t i = 0; i < kRynResolutionCount; ++i) {
        m_resolutionValues.push_back(GetResolutionAt(i));
        m_resolutionTexts.push_back(std::to_string(GetResolutionAt(i)));
    }
    rynsong::FillMeters(false, m_meterValues, m_meterTexts);
    m_keyValues.clear();
    m_keyTexts.clear();
    const std::string keyFormat = RynDialogText(kKeyFormat);
    for (int i = 0; i < 15; ++i) {
        m_keyValues.push_back(GetKeyAt(i));
        m_keyTexts.push_back(FormatName(keyFormat, FormatNoteName(GetKeyAt(i))));
    }
    m_lineValues.clear();
    m_lineTexts.clear();
    const std::string lineFormat = RynDialogText(kLineFormat);
    for (int32_t quarters = 8; quarters <= 24; ++quarters) {
        m_lineValues.push_back(quarters);
        m_lineTexts.push_back(FormatNumber(lineFormat, quarters));
    }
    rynpart::FillChoices(RynDialogText(kPartialNames), 0, m_partialValues, m_partialTexts);
    rynsong::FillBarCounts({ 0, 1, 2 }, m_countOffValues, m_countOffTexts);
    rynsong::FillBarCounts({ 0, 1, 2 }, m_pickupValues, m_pickupTexts);
}

bool CRynSongSectionPage::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 1);
    CKepPropertyPage::OnInitDialog();
    m_tempoBox = new CVrxEditCtrl(this);
    m_tempoBox->SetFilter(false, true, "", "");
    m_tempoBox->setTextMargins(1, 0, 1, 0);
    if (RynReplaceItem(m_tempoBox, this, kTempoBox)) {
        m_tempoBox->installEventFilter(this);
        // Qt sends textEdited for typing but not for text set by the program, so a box rewritten
        // by SyncTempo does not count as a change by the user.
        connect(m_tempoBox, &QLineEdit::textEdited, this, [this] { m_tempoTextChanged = true; });
    }
    if (m_grid->CreateFromItem(this, kGrid)) {
        m_grid->SetColors(KepGetSysColor(COLOR_WINDOWTEXT), KepGetSysColor(COLOR_BTNFACE), true,
            KepGetSysColor(COLOR_WINDOWTEXT), KepGetSysColor(COLOR_WINDOW), KepGetSysColor(COLOR_HIGHLIGHTTEXT),
            KepGetSysColor(COLOR_BTNSHADOW), false, true, KepGetSysColor(COLOR_BTNFACE), KepGetSysColor(COLOR_BTNFACE));
        m_grid->Reset(17, 17, 2);
        // The bold font is derived from the grid's own value font, so the grid has to be created
        // first. OnMessage uses it to draw the meters.
        m_boldFont = rynsong::BoldOf(m_grid->GetValueFont());
        BuildRows();
    }
    const KepColor volumeColor = rynpart::DisplayColor(kVolumeElement, 0x00800000);
    if (m_volume->CreateFromItem(this, kVolume)) {
        m_volume->SetLook(78, 660, volumeColor, 10, 100, 0xFFFFFFFF, true);
        m_volume->SetRange(0, 127, 1);
    }
    if (m_tempo->CreateFromItem(this, kTempo)) {
        m_tempo->SetLook(78, 660, rynpart::DisplayColor(kTempoElement, 0x00008000), 20, 100, 0xFFFFFFFF, true);
        m_tempo->SetRange(kLowestTempo, kHighestTempo, 10);
    }
    if (QWidget* label = GetDlgItem(kVolumeLabel)) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, ToQColor(volumeColor));
        label->setPalette(palette);
    }
    if (QWidget* place = GetDlgItem(kNoteSymbol)) {
        // The placeholder only marks a spot in the dialog. Its rectangle is kept for paintEvent,
        // which draws there, and the widget is removed so that it does not cover the drawing.
        m_noteRect = QRect(place->mapTo(this, QPoint(0, 0)), place->size());
        delete place;
    }
    // Comes last because it sets values by row id and reads the ranges of rows that must already
    // exist.
    LoadValues();
    return true;
}

void CRynSongSectionPage::AddRow(int32_t id, uint32_t type, int label)
{
    CVrxTraceScope trace(kFileId, 13);
    CKepPropRow row;
    row.id = id;
    row.type = type;
    row.name = RynTextField(RynDialogText(kRowLabels), label);
    // Passes addresses, not copies; the arguments must therefore be the page's members and never
    // temporaries.
    const auto list = [&row](const std::vector<int32_t>& values, const std::vector<std::string>& texts) {
        row.values = &values;
        row.texts = &texts;
    };
    switch (id) {
    case kRowResolution:
        list(m_resolutionValues, m_resolutionTexts);
        break;
    case kRowMeter:
        list(m_meterValues, m_meterTexts);
        // Owner drawing makes the grid send WM_DRAWITEM for this row, which OnMessage answers.
        row.flags = KEP_ROWF_OWNERDRAW;
        break;
    case kRowKey:
        list(m_keyValues, m_keyTexts);
        break;
    case kRowPickup:
        list(m_pickupValues, m_pickupTexts);
        row.enabled = !m_protected;
        break;
    case kRowLineLength:
        list(m_lineValues, m_lineTexts);
        break;
    case kRowCountOff:
        list(m_countOffValues, m_countOffTexts);
        break;
    case kRowPartialNotes:
        list(m_partialValues, m_partialTexts);
        break;
    case kRowCellHeight:
    case kRowReverb:
        row.minimum = id == kRowCellHeight ? 50 : 0;
        row.maximum = id == kRowCellHeight ? 200 : 100;
        row.suffix = "%";
        break;
    case kRowPrefix:
    case kRowTiming:
        row.minimum = id == kRowPrefix ? 0 : 1;
        row.maximum = TimingBase();
        // The parameter is the number of parts the row's value is counted in. LoadValues and
        // SaveValues read it back from the row to convert from and to a fraction, so it has to
        // match the maximum.
        row.parameter = TimingBase();
        row.suffix = RynDialogText(kQuarterSuffix);
        break;
    case kRowApplyTo:
        row.enabled = !m_protected;
        break;
    case kRowSongSettings:
        // While changes apply to each track, this row is locked; OnGridChange keeps to the same
        // rule when the other switch is flipped.
        row.enabled = m_settings == nullptr || !m_settings->TestStyleFlag(CRynSongSettings::kApplyToEachTrack);
        break;
    default:
        break;
    }
    // For a switch the parameter is the string with its two choices. The test for 0 keeps this
    // loop from overwriting the base that the timing rows have just received.
    for (const RowDef& def : kRows)
        if (def.id == id && def.choices != 0)
            row.parameter = def.choices;
    m_grid->AddRow(row, 0, false);
}

void CRynSongSectionPage::BuildRows()
{
    CVrxTraceScope trace(kFileId, 14);
    m_grid->RemoveAllRows();
    int label = 0;
    for (const RowDef& def : kRows)
        AddRow(def.id, def.type, label++);
}

// Gives the number of parts for the timing rows: 24 when the page was made for 24ths or has no
// settings yet, otherwise the song's stored resolution.
int32_t CRynSongSectionPage::TimingBase() const
{
    CVrxTraceScope trace(kFileId, 15);
    if (m_base24 || m_settings == nullptr)
        return 24;
    return m_settings->resolution;
}

void CRynSongSectionPage::ShowVolume(int32_t value)
{
    CVrxTraceScope trace(kFileId, 16);
    m_volume->SetPos(value);
    // A general setting decides between a percentage and the raw value in brackets, such as
    // "[100]".
    const std::string text = rynpart::GeneralItem(kItemPercent, 1) != 0 ? std::to_string(VelocityToPercent(value)) + "%"
                                                                        : "[" + std::to_string(value) + "]";
    // The label is only touched when its text differs, which spares needless updates while the
    // slider is dragged.
    if (QWidget* label = GetDlgItem(kVolumeLabel); label != nullptr && RynWidgetText(label) != text)
        RynSetWidgetText(label, text);
}

// Brings slider and box into step and returns the tempo in tenths. From the slider, the box gets
// the whole part, so 1205 shows as "120". From the box, the slider follows: "90" gives 900 and
// leaves the text alone, while "500" gives 5000, is held to 2400 and rewritten as "240".
// SaveValues reads the box, so a saved tempo is a multiple of ten.
int32_t CRynSongSectionPage::SyncTempo(bool fromSlider)
{
    CVrxTraceScope trace(kFileId, 17);
    if (fromSlider) {
        const int32_t value = m_tempo->GetPos();
        m_tempoBox->SetTextCp(std::to_string(value / 10));
        return value;
    }
    int32_t typed = 0;
    int64_t value = kEmptyTempo;
    bool rewrite = true;
    // A text without leading digits counts as an empty box.
    if (m_tempoBox->GetInt(typed)) {
        // The product is made in 64 bits because a long typed number times ten could overflow 32
        // bits before the clamp.
        value = int64_t(typed) * 10;
        rewrite = value > kHighestTempo || value < kLowestTempo;
        value = std::clamp<int64_t>(value, kLowestTempo, kHighestTempo);
    }
    if (rewrite)
        m_tempoBox->SetTextCp(std::to_string(value / 10));
    m_tempo->SetPos(int32_t(value));
    return int32_t(value);
}

void CRynSongSectionPage::LoadSliders()
{
    CVrxTraceScope trace(kFileId, 18);
    // OnSetActive may ask for this without settings; the controls are only filled once there is a
    // window.
    if (m_settings == nullptr || !HasWindow())
        return;
    // The volume has 14 bits and the slider shows the upper seven: 12900 >> 7 is 100.
    ShowVolume((m_settings->GetVolume() >> 7) & 0x7F);
    m_tempo->SetPos(m_settings->GetTempo());
    SyncTempo(true);
}

void CRynSongSectionPage::LoadValues()
{
    CVrxTraceScope trace(kFileId, 2);
    if (m_settings == nullptr)
        return;
    LoadSliders();
    const CRynSongSettings& s = *m_settings;
    // The pickup is stored with the first section and not with the song; without a section the row
    // shows 0.
    const RynSectionDescriptor* first = s.GetSections().GetAt(0);
    const struct {
        int32_t id;
        int32_t value;
    } values[] = {
        { kRowResolution, s.resolution },
        { kRowMeter, s.GetMeter() },
        { kRowKey, s.GetKeySignature() },
        { kRowPickup, first != nullptr ? first->pickupBars : 0 },
        { kRowLineLength, s.lineLength },
        { kRowCellHeight, s.cellHeight },
        { kRowCountOff, s.countOff },
        { kRowMetronome, s.metronome ? 1 : 0 },
        { kRowReverb, s.songReverb },
        { kRowLoopPickup, s.pickupLoop ? 1 : 0 },
        { kRowPartialNotes, s.partialNotes },
    };
    for (const auto& entry : values)
        m_grid->SetValueById(entry.id, entry.value);
    for (const auto& [id, flag] : kStyleFlagRows)
        m_grid->SetValueById(id, s.TestStyleFlag(flag) ? 1 : 0);
    for (const auto& [id, fraction] :
        { std::pair { kRowPrefix, s.streamPrefix }, std::pair { kRowTiming, s.controlTiming } }) {
        const CKepPropRow& row = m_grid->GetRow(m_grid->FindRow(id));
        // The stored fraction is turned into a count of the row's parts: one half with a base of
        // 24 becomes 12. The clamp keeps a value that does not fit, such as 0 in the timing row,
        // inside the row's range.
        m_grid->SetValueById(id, std::clamp(ScaleByFraction(fraction, row.parameter), row.minimum, row.maximum));
    }
}

void CRynSongSectionPage::SaveValues()
{
    CVrxTraceScope trace(kFileId, 3);
    if (m_settings == nullptr)
        return;
    CRynSongSettings& s = *m_settings;
    const int32_t volume = m_volume->GetPos();
    // The seven slider bits go into both halves, so that 127 reaches the full 16383 and 0 stays 0.
    // LoadSliders gets the same position back from the upper half.
    s.SetMasterVolume(uint16_t(volume << 7 | volume));
    // Reading from the box also corrects a text that is empty or out of range before it is stored.
    s.SetTempo(uint16_t(SyncTempo(false)));
    s.SetMeter(uint16_t(m_grid->GetValueById(kRowMeter)), false);
    s.SetKeySignature(uint16_t(m_grid->GetValueById(kRowKey)));
    if (const RynSectionDescriptor* first = s.GetSections().GetAt(0)) {
        // The descriptor is copied, changed and put back whole, which leaves its other fields as
        // they were.
        RynSectionDescriptor descriptor = *first;
        descriptor.pickupBars = m_grid->GetValueById(kRowPickup);
        s.GetSections().SetAt(0, descriptor);
    }
    s.resolution = m_grid->GetValueById(kRowResolution);
    s.lineLength = m_grid->GetValueById(kRowLineLength);
    s.cellHeight = m_grid->GetValueById(kRowCellHeight);
    s.countOff = uint16_t(m_grid->GetValueById(kRowCountOff));
    s.metronome = m_grid->GetValueById(kRowMetronome) != 0;
    s.songReverb = m_grid->GetValueById(kRowReverb);
    for (const auto& [id, flag] : kStyleFlagRows)
        s.SetStyleFlag(flag, m_grid->GetValueById(id) != 0);
    s.partialNotes = uint16_t(m_grid->GetValueById(kRowPartialNotes));
    s.pickupLoop = m_grid->GetValueById(kRowLoopPickup) != 0;
    const auto fraction = [this](int32_t id) {
        // The denominator is the row's own parameter, since the value was counted in those parts.
        // It already follows a newly chosen resolution, because OnGridChange converted the row at
        // that moment.
        return MakeFraction(m_grid->GetValueById(id), m_grid->GetRow(m_grid->FindRow(id)).parameter);
    };
    s.streamPrefix = fraction(kRowPrefix);
    s.controlTiming = fraction(kRowTiming);
}

void CRynSongSectionPage::TakeTypedTempo()
{
    CVrxTraceScope trace(kFileId, 19);
    if (!m_tempoTextChanged)
        return;
    // Cleared before the text is taken, so a commit followed by the loss of focus takes one edit
    // only once.
    m_tempoTextChanged = false;
    SyncTempo(false);
    MarkChanged();
}

void CRynSongSectionPage::MarkChanged()
{
    CVrxTraceScope trace(kFileId, 20);
    // This mark is separate from the sheet's modified state: a commit clears the mark but leaves
    // the page modified.
    m_unsaved = true;
    SetModified(true);
}

void CRynSongSectionPage::CommitChanges()
{
    CVrxTraceScope trace(kFileId, 21);
    if (!HasWindow())
        return;
    // A tempo still being typed has had no loss of focus yet. It must be taken before the test
    // below, because taking it is what sets the unsaved mark.
    if (m_tempoBox != nullptr && m_tempoBox->hasFocus())
        TakeTypedTempo();
    // Only changes not yet saved: a commit must not put back a tempo or volume that another
    // page gave the settings since.
    if (IsModified() && m_unsaved) {
        SaveValues();
        m_unsaved = false;
    }
}

// The bases only tell the sheet that the page came or went; they reload nothing.
bool CRynSongSectionPage::OnSetActive()
{
    CVrxTraceScope trace(kFileId, 22);
    // Another page may have changed the volume or tempo in the meantime. The grid rows are not
    // reread and keep what they show.
    LoadSliders();
    CKepPropertyPage::OnSetActive();
    return true;
}

bool CRynSongSectionPage::OnKillActive()
{
    CVrxTraceScope trace(kFileId, 23);
    CommitChanges();
    CKepPropertyPage::OnKillActive();
    return true;
}

void CRynSongSectionPage::OnOK()
{
    CVrxTraceScope trace(kFileId, 24);
    // When leaving the page has already committed, the unsaved mark is clear and this does
    // nothing.
    CommitChanges();
    CKepPropertyPage::OnOK();
}

// Converts a timing row to a new number of parts while keeping its length: 12 of 24 becomes 240 of
// 480. Going down, 1 of 480 rounds to 0 of 24, and the timing row's minimum lifts it to 1.
void CRynSongSectionPage::SetTimingBase(int32_t id, int32_t base)
{
    CVrxTraceScope trace(kFileId, 25);
    const int index = m_grid->FindRow(id);
    CKepPropRow row = m_grid->GetRow(index);
    // Has to be worked out before the parameter is overwritten, as it needs the old base as
    // divisor.
    const int32_t value = std::clamp(MulDiv(m_grid->GetValue(index), base, row.parameter), row.minimum, base);
    row.parameter = base;
    row.maximum = base;
    // The new range goes in before the value, which may lie beyond the old maximum.
    m_grid->SetRow(index, row);
    m_grid->SetValue(index, value);
}

void CRynSongSectionPage::OnGridLeave(uint16_t code)
{
    CVrxTraceScope trace(kFileId, 30);
    rynpart::TabOutOfGrid(*m_grid, code);
}

void CRynSongSectionPage::OnGridChange()
{
    CVrxTraceScope trace(kFileId, 4);
    // Comes before the look at the current row, so a change counts even when no row is current.
    MarkChanged();
    const int index = m_grid->GetCurrentRow();
    if (index == KEP_NONE)
        return;
    const int32_t value = m_grid->GetValue(index);
    switch (m_grid->GetRowId(index)) {
    case kRowResolution:
        // In 24ths the timing rows do not depend on the resolution.
        if (!m_base24)
            for (int32_t id : { kRowPrefix, kRowTiming })
                SetTimingBase(id, value);
        break;
    case kRowApplyTo: {
        const int songSettings = m_grid->FindRow(kRowSongSettings);
        // The song settings switch follows this one: choosing 1 turns it off and locks it, and
        // choosing 0 unlocks it and turns it on, whatever it was set to before.
        m_grid->SetRowEnabled(songSettings, value == 0);
        m_grid->SetValue(songSettings, value == 0 ? 1 : 0);
        break;
    }
    case kRowMeter:
        // A new meter replaces the line length, including one picked by hand; it can be changed
        // again afterwards.
        m_grid->SetValueById(kRowLineLength, LineLengthForMeter(uint16_t(value)));
        break;
    default:
        break;
    }
}

bool CRynSongSectionPage::eventFilter(QObject* watched, QEvent* event)
{
    CVrxTraceScope trace(kFileId, 26);
    // The change mark is reset on entering the box, so leaving it without typing neither rewrites
    // the tempo nor marks the page.
    if (watched == m_tempoBox) {
        if (event->type() == QEvent::FocusIn)
            m_tempoTextChanged = false;
        else if (event->type() == QEvent::FocusOut)
            TakeTypedTempo();
    }
    return CKepPropertyPage::eventFilter(watched, event);
}

bool CRynSongSectionPage::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 27);
    switch (id) {
    case kVolume:
        // Only moves reported by the slider mark the page as changed; positions set by LoadSliders
        // go through ShowVolume and SyncTempo, which leave the mark alone.
        if (code == KEP_SN_CHANGING) {
            ShowVolume(m_volume->GetPos());
            MarkChanged();
        }
        return true;
    case kTempo:
        if (code == KEP_SN_CHANGING) {
            SyncTempo(true);
            MarkChanged();
        }
        return true;
    case kGrid:
        if (code == KEP_GN_CHANGED)
            OnGridChange();
        else if (code == KEP_GN_TABOUT || code == KEP_GN_UPOUT || code == KEP_GN_DOWNOUT)
            OnGridLeave(code);
        return true;
    default:
        return CKepPropertyPage::OnCommand(id, code, lParam);
    }
}

LRESULT CRynSongSectionPage::OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 28);
    if (message == WM_DRAWITEM && int(wParam) == kGrid) {
        const auto* item = reinterpret_cast<const KepDrawItemStruct*>(lParam);
        // Draw requests from the grid are answered with 1 for any row, but only the meter row is
        // painted here.
        if (item != nullptr && item->itemId == kRowMeter)
            rynsong::DrawMeterItem(*item, m_grid->GetValueFont(), m_boldFont);
        return 1;
    }
    return CKepPropertyPage::OnMessage(message, wParam, lParam);
}

void CRynSongSectionPage::paintEvent(QPaintEvent* event)
{
    CVrxTraceScope trace(kFileId, 29);
    CKepPropertyPage::paintEvent(event);
    // The rectangle stays empty when the dialog has no placeholder, and then there is nothing to
    // draw.
    if (m_noteRect.isEmpty())
        return;
    QPainter painter(this);
    KepPainterDC dc(painter);
    const KepColor ink = rynpart::DisplayColor(kTempoElement, 0x00008000);
    const int middle = m_noteRect.left() + m_noteRect.width() / 2;
    DrawNoteIcon(
        dc, KepRect { m_noteRect.left(), m_noteRect.top(), middle, m_noteRect.top() + m_noteRect.height() }, ink);
    painter.setPen(ToQColor(ink));
    painter.setFont(font());
    // The right half takes the width that is left over, so an odd width loses no pixel: 15 splits
    // into 7 for the note and 8 for the equals sign.
    painter.drawText(QRect(middle, m_noteRect.top(), m_noteRect.width() - m_noteRect.width() / 2, m_noteRect.height()),
        Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("="));
}
