/*
 * Shows the export options that belong to the chosen type and checks them before the export goes
 * ahead. Type 1 is MIDI, type 2 uses the wave format controls and type 3 a codec; each activation
 * reads type and span again and rebuilds controls, grid rows and destination from them. Changes go
 * straight into the shared options, and UpdateDestination and UpdateEstimate then refresh the
 * paths and the size. Track names and span bounds come from the sheet by message. Setup must come
 * first, and the geometry and text templates saved in OnInitDialog are the base for later layouts.
 */
#include "music/songdialogs/RynExportFormatPage.h"

#include "common/VrxFormat.h"
#include "common/VrxRegistry.h"
#include "common/VrxTrace.h"
#include "common/VrxUtility.h"
#include "framework/controls/KepCtrl.h"
#include "framework/controls/KepListBox.h"
#include "framework/controls/KepPropGridCtrl.h"
#include "framework/devices/KepWaveFormat.h"
#include "framework/drawing/KepThemeXP.h"
#include "framework/windows/KepBrowseFolder.h"
#include "framework/windows/KepFileDialog.h"
#include "platform/ui/VrxApp.h"
#include "music/exchange/RynMidiExporter.h"
#include "music/settings/RynExportSettings.h"
#include "music/song/RynSection.h"
#include "music/songdialogs/RynAudioCodecDlg.h"
#include "music/songdialogs/RynDialogItems.h"
#include "music/songdialogs/RynExportSheet.h"
#include "music/songdialogs/RynPartPageSupport.h"
#include "music/songdialogs/SongDialogText.h"
#include "platform/core/Cp1252.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/UiDefs.h"
#include "platform/ui/VrxShellUi.h"
#include "common/VrxTraceScope.h"

#include <QComboBox>
#include <QListWidget>
#include <QStyle>

#include <filesystem>
#include <fstream>

namespace {
constexpr uint16_t kFileId = 2123;
}  // namespace

namespace {

constexpr int kFrequencies = 10384;
constexpr int kResolutions = 10385;
constexpr int kRowLabels = 10386;
constexpr int kIncludeTexts = 10382;
constexpr int kTempoTexts = 10615;
constexpr int kVolumeTexts = 10377;
constexpr int kLevelTexts = 10387;
constexpr int kNone = 6144;
constexpr int kMillisecondsUnit = 10375;
constexpr int kFolderTitle = 10388;
constexpr int kFileTitle = 10389;
constexpr int kMsgNoCodec = 10542;
constexpr int kMsgNoContent = 10393;
constexpr int kMsgControlNeeded = 10616;
constexpr int kMsgOverwrite = 10392;
constexpr int kMsgCannotDelete = 10460;
constexpr uint16_t kMultipleSmf0 = CRynMidiExporter::kOneFilePerTrack;
constexpr uint16_t kCodeStereo16At44100 = 0x0800;
constexpr uint16_t kColorPathText = 101;
constexpr char kBullet = '\x95';

// The wave format code of a rate, resolution and channel count.
uint16_t WaveFormatCode(int rate, bool sixteenBits, bool stereo)
{
    CVrxTraceScope trace(kFileId, 1);
    int shift = 0;
    switch (rate) {
    case 11025: shift = 0; break;
    case 22050: shift = 4; break;
    case 44100: shift = 8; break;
    // A rate that is not listed, such as the 0 of a combo without a selection, gives 44100 Hz,
    // 16-bit stereo whatever the other two arguments say.
    default: return kCodeStereo16At44100;
    }
    // Each rate owns four bits, one for each mix of resolution and channels. 22050 Hz, 16-bit
    // mono: index 2 gives 0x4, which shifted by 4 is 0x40. 44100 Hz, 16-bit stereo: 0x8 shifted by
    // 8 is 0x800, equal to the fallback.
    const int bit = (stereo ? 1 : 0) + (sixteenBits ? 2 : 0);
    static constexpr uint16_t kCodes[] = {0x1, 0x2, 0x4, 0x8}; // mono 8, stereo 8, mono 16, stereo 16
    return uint16_t(kCodes[bit] << shift);
}

// Paths and the codec are written in display colour 101.
QColor PathColor(const QWidget* widget)
{
    CVrxTraceScope trace(kFileId, 3);
    return RynElementColor(kColorPathText, widget->palette().color(QPalette::WindowText));
}

void FillChoices(const std::string& items, std::vector<int32_t>& values, std::vector<std::string>& texts)
{
    CVrxTraceScope trace(kFileId, 4);
    rynpart::FillChoices(items, 0, values, texts);
}

void FillCombo(QWidget* widget, int stringId, const std::vector<int>& data)
{
    CVrxTraceScope trace(kFileId, 5);
    auto* combo = qobject_cast<QComboBox*>(widget);
    if (combo == nullptr)
        return;
    // The data decides how many items there are; text field i goes with data[i], so both must be
    // in the same order.
    combo->clear();
    const std::string items = RynDialogText(stringId);
    for (size_t i = 0; i < data.size(); ++i)
        combo->addItem(RynQText(" " + RynTextField(items, int(i))), data[i]);
}

void SelectData(QWidget* widget, int value)
{
    CVrxTraceScope trace(kFileId, 6);
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        combo->setCurrentIndex(combo->findData(value));
}

std::string Trimmed(const std::string& text)
{
    CVrxTraceScope trace(kFileId, 7);
    const size_t first = text.find_first_not_of(' ');
    // Text of spaces alone gives an empty string. Otherwise both ends are cut: in " ms " the first
    // kept position is 1 and the last is 2, so 2 characters stay.
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Whether the existing file at path can be replaced: the export writes beside it and renames,
// so the file stays until the new one is complete.
bool CanReplace(const std::string& path)
{
    CVrxTraceScope trace(kFileId, 8);
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (error || std::filesystem::is_directory(status))
        return false;
    // Opening for reading and writing together needs an existing file and does not cut it to zero
    // length, so the probe leaves the content alone. A file that may not be written fails to open.
    std::fstream probe(path, std::ios::in | std::ios::out | std::ios::binary);
    return probe.is_open();
}

} // namespace

CRynExportFormatPage::CRynExportFormatPage()
    : CKepPropertyPage(kDialogId, 0)
    , m_grid(new CKepPropGridCtrl)
{
    CVrxTraceScope trace(kFileId, 9);
    // The choice lists are filled once here, because the grid rows point to them and are rebuilt
    // at each activation.
    FillChoices(RynDialogText(kIncludeTexts), m_includeValues, m_includeTexts);
    FillChoices(RynDialogText(kTempoTexts), m_tempoValues, m_tempoTexts);
    FillChoices(RynDialogText(kVolumeTexts), m_volumeValues, m_volumeTexts);
    FillChoices(RynDialogText(kLevelTexts), m_levelValues, m_levelTexts);
    // Value and position are the same number, 0 for no suffix and 1 to 9 for the digit; AddRow and
    // OnOptionChanged rely on that.
    m_suffixValues.push_back(0);
    m_suffixTexts.push_back(RynDialogText(kNone));
    for (int i = 1; i <= 9; ++i) {
        m_suffixValues.push_back(i);
        m_suffixTexts.push_back(std::to_string(i));
    }
}

CRynExportFormatPage::~CRynExportFormatPage()
{
    CVrxTraceScope trace(kFileId, 10);
    if (m_grid->parent() == nullptr)
        delete m_grid;
}

// Options and section are kept as pointers and must outlive their use here. The manual gain is
// what OnOptionChanged stores when the levels row switches away from gain 0; a null section makes
// the size estimate 0.
void CRynExportFormatPage::Setup(RynExportOptions* options, int32_t manualGain, bool hasLyrics,
                                 const CRynSection* section)
{
    CVrxTraceScope trace(kFileId, 11);
    m_options = options;
    m_manualGain = manualGain;
    m_hasLyrics = hasLyrics;
    m_section = section;
}

bool CRynExportFormatPage::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 12);
    if (m_options == nullptr)
        AssertFail(636);
    CKepPropertyPage::OnInitDialog();
    FillCombo(GetDlgItem(kFrequency), kFrequencies, {44100, 22050, 11025});
    FillCombo(GetDlgItem(kResolution), kResolutions, {16, 8});
    if (m_grid->CreateFromItem(this, kGrid))
        rynpart::ColourGrid(*m_grid, KepGetSysColor(COLOR_WINDOWTEXT), KepGetSysColor(COLOR_WINDOW), 15, 16);
    // The framework's list in place of the form's, in the standard text colour on the theme's
    // read-only fill; its lines are written in display colour 101.
    auto* list = new CKepListBox(this);
    // If the list cannot take the form item's place, m_list stays null, and UpdateDestination and
    // GetPaths then do without it.
    if (RynReplaceItem(list, this, kPaths))
        m_list = list;
    else
        delete list;
    if (m_list != nullptr) {
        m_list->setSelectionMode(QAbstractItemView::NoSelection);
        m_list->SetReadOnly(true);
        m_list->setFocusPolicy(Qt::NoFocus);
        m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_list->setWordWrap(false);
        const CKepThemeXP* theme = CKepCtrl::Theme();
        m_list->SetColors(KepGetSysColor(COLOR_WINDOWTEXT),
                          theme != nullptr ? theme->GetReadOnlyFillColor() : KepGetSysColor(COLOR_BTNFACE));
        // UpdateDestination starts from this rectangle each time, so repeated layouts do not build
        // on each other.
        m_listRect = m_list->geometry();
    }
    if (QWidget* group = GetDlgItem(kDestination)) {
        // The title is kept with its placeholder, because UpdateDestination overwrites the visible
        // one.
        m_groupTemplate = RynCpText(group->property("title").toString());
        m_groupRect = group->geometry();
    }
    if (QWidget* estimate = GetDlgItem(kEstimate)) {
        m_estimateTemplate = RynWidgetText(estimate);
        m_estimateRect = estimate->geometry();
    }
    return true;
}

// Prepares the page each time it is shown; false refuses the activation. The order matters: codecs
// are enumerated before the controls describe the choice, and the bar bounds are read before
// UpdateDestination estimates the size.
bool CRynExportFormatPage::OnSetActive()
{
    CVrxTraceScope trace(kFileId, 13);
    if (m_options == nullptr)
        return false;
    SetHelp(kDialogId, m_options->type); // each export type has its own topic
    m_firstBar = int32_t(SendToSheet(kRynAskSpanBound, 1));
    m_lastBar = int32_t(SendToSheet(kRynAskSpanBound, 0));
    if (m_options->type == 3) {
        int count = 0;
        const uint32_t* tags = ExportCodecFormatTags(m_options->type, count);
        // Works on a copy, which goes back into the options only once the codecs are listed and
        // the choice is resolved.
        RynCodecChoice choice = Choice();
        if (!m_codec.Enumerate(tags, count) || !m_codec.ResolveChoice(choice)) {
            const int answer = RynAsk(kMsgNoCodec, {RynExportTypeName(m_options->type)},
                                      kKepMbYesNo | kKepMbIconQuestion);
            // Yes opens the web page, but the activation is refused with either answer.
            if (answer == kKepIdYes)
                VrxShellOpen(VrxGetWebBase(true) + "/Forum/News/224", true);
            return false;
        }
        SetChoice(choice);
    } else {
        m_codec.Clear();
    }
    UpdateFormatControls();
    BuildRows();
    UpdateDestination();
    return CKepPropertyPage::OnSetActive();
}

RynCodecChoice CRynExportFormatPage::Choice() const
{
    CVrxTraceScope trace(kFileId, 14);
    // The values are matched to the fields by position: name, format tag, samples per second,
    // average bytes per second, channels. SetChoice is the counterpart and must cover the same
    // fields.
    return {m_options->codecName, m_options->codecFormatTag, m_options->codecSampleRate, m_options->codecByteRate,
            m_options->codecChannels};
}

void CRynExportFormatPage::SetChoice(const RynCodecChoice& choice)
{
    CVrxTraceScope trace(kFileId, 15);
    m_options->codecName = choice.name;
    m_options->codecFormatTag = choice.formatTag;
    m_options->codecSampleRate = choice.samplesPerSecond;
    m_options->codecByteRate = choice.averageBytesPerSecond;
    m_options->codecChannels = choice.channels;
}

void CRynExportFormatPage::UpdateFormatControls()
{
    CVrxTraceScope trace(kFileId, 16);
    const uint16_t type = m_options->type;
    for (const int id : {kSmf0, kSmf1, kMultiple})
        GetDlgItem(id)->setVisible(type == 1);
    for (const int id : {kFrequencyLabel, kFrequency, kResolutionLabel, kResolution, kStereo})
        GetDlgItem(id)->setVisible(type == 2);
    for (const int id : {kCodecText, kSelectCodec})
        GetDlgItem(id)->setVisible(type == 3);
    if (type == 1) {
        const uint16_t format = m_options->midiLayout;
        RynCheck(GetDlgItem(kSmf0), format == 0);
        RynCheck(GetDlgItem(kMultiple), format == kMultipleSmf0);
        // A layout other than 0 and the one-file-per-track value counts as this button, so exactly
        // one of the three is checked.
        RynCheck(GetDlgItem(kSmf1), format != 0 && format != kMultipleSmf0);
    } else if (type == 2) {
        const uint16_t code = m_options->wavFormat;
        SelectData(GetDlgItem(kFrequency), KepWaveRate(code));
        SelectData(GetDlgItem(kResolution), KepWaveBits(code));
        RynCheck(GetDlgItem(kStereo), KepWaveChannels(code) == 2);
    } else if (type == 3) {
        QWidget* text = GetDlgItem(kCodecText);
        std::string description = m_codec.Describe(Choice());
        // Windows line ends become plain ones for the widget. The search goes on from the replaced
        // spot, which no longer holds a carriage return, so the loop ends.
        for (size_t at = description.find("\r\n"); at != std::string::npos; at = description.find("\r\n", at))
            description.replace(at, 2, "\n");
        RynSetWidgetText(text, description);
        QPalette colours = text->palette();
        colours.setColor(QPalette::WindowText, PathColor(this));
        text->setPalette(colours);
    }
}

void CRynExportFormatPage::WaveFormatFromControls()
{
    CVrxTraceScope trace(kFileId, 17);
    const auto* frequency = qobject_cast<QComboBox*>(GetDlgItem(kFrequency));
    const auto* resolution = qobject_cast<QComboBox*>(GetDlgItem(kResolution));
    const int rate = frequency != nullptr ? frequency->currentData().toInt() : 0;
    // The resolution goes by position: the first item is 16-bit.
    const bool sixteen = resolution == nullptr || resolution->currentIndex() == 0;
    m_options->wavFormat = WaveFormatCode(rate, sixteen, RynIsChecked(GetDlgItem(kStereo)));
    UpdateEstimate();
}

// Adds the row for an id with its value read from the options; a negative index appends it, any
// other inserts it at that place. An id outside the switch adds nothing.
void CRynExportFormatPage::AddRow(int32_t id, int index)
{
    CVrxTraceScope trace(kFileId, 18);
    const std::string labels = RynDialogText(kRowLabels);
    static constexpr int32_t kLabelOf[] = {0, 1, 2, 3, 7}; // 101-105 by position in the labels
    CKepPropRow row;
    row.id = id;
    row.type = KEP_ROW_LIST;
    int32_t value = 0;
    switch (id) {
    case kRowControl:
    case kRowLyrics:
        row.values = &m_includeValues;
        row.texts = &m_includeTexts;
        value = id == kRowControl ? m_options->controlTrack : m_options->lyricsTrack;
        break;
    case kRowTempo:
        row.values = &m_tempoValues;
        row.texts = &m_tempoTexts;
        value = m_options->exportTempo ? 1 : 0;
        break;
    case kRowMasterVolume:
        row.values = &m_volumeValues;
        row.texts = &m_volumeTexts;
        value = m_options->masterVolume;
        break;
    case kRowSuffix: {
        row.values = &m_suffixValues;
        row.texts = &m_suffixTexts;
        // The options hold the suffix as text, so its position is searched for. The search skips
        // 0, and a text that is not found leaves the none entry selected.
        for (size_t i = 1; i < m_suffixTexts.size(); ++i)
            if (m_suffixTexts[i] == m_options->fileSuffix)
                value = int32_t(i);
        break;
    }
    case kRowSamplePeriod:
        row.type = KEP_ROW_INTEGER;
        row.minimum = 10;
        row.maximum = 2000;
        row.suffix = " " + Trimmed(RynDialogText(kMillisecondsUnit));
        value = m_options->samplePeriod;
        break;
    case kRowLevels:
        row.values = &m_levelValues;
        row.texts = &m_levelTexts;
        // A stored gain of 0 shows as choice 1; another gain shows as choice 0 and gets a row of
        // its own.
        value = m_options->audioGain == 0 ? 1 : 0;
        break;
    case kRowGain:
        row.type = KEP_ROW_INTEGER;
        row.minimum = 1;
        row.maximum = 1000;
        row.suffix = "%";
        value = m_options->audioGain;
        break;
    default:
        return;
    }
    // Ids below 200 take their label from the table, where the fifth one has field 7; the others
    // count on from kRowSamplePeriod, which has field 4.
    row.name = RynTextField(labels, id < 200 ? kLabelOf[id - kRowControl] : 4 + (id - kRowSamplePeriod));
    if (index < 0)
        m_grid->AddRow(row, value, false);
    else
        m_grid->InsertRow(index, row, value, false);
}

// The MIDI rows keep an order that OnMidiFormat relies on when it inserts: control, lyrics if
// there are any, tempo, master volume, suffix. Tempo and suffix exist only with one file per
// track.
void CRynExportFormatPage::BuildRows()
{
    CVrxTraceScope trace(kFileId, 19);
    m_grid->RemoveAllRows();
    if (m_options->type == 1) {
        const bool multiple = m_options->midiLayout == kMultipleSmf0;
        AddRow(kRowControl);
        if (m_hasLyrics)
            AddRow(kRowLyrics);
        if (multiple)
            AddRow(kRowTempo);
        AddRow(kRowMasterVolume);
        if (multiple)
            AddRow(kRowSuffix);
        return;
    }
    AddRow(kRowSamplePeriod);
    AddRow(kRowLevels);
    if (m_options->audioGain != 0)
        AddRow(kRowGain);
}

// Stores the current row's value. Control track, lyrics track and suffix also refresh the
// destination, whose paths are made from the sheet's track names and the options.
void CRynExportFormatPage::OnOptionChanged()
{
    CVrxTraceScope trace(kFileId, 20);
    const int row = m_grid->GetCurrentRow();
    if (row == KEP_NONE)
        return;
    const int32_t value = m_grid->GetValue(row);
    switch (m_grid->GetRowId(row)) {
    case kRowControl:
        m_options->controlTrack = value != 0;
        UpdateDestination();
        break;
    case kRowLyrics:
        m_options->lyricsTrack = value != 0;
        UpdateDestination();
        break;
    case kRowMasterVolume: m_options->masterVolume = uint16_t(value); break;
    case kRowTempo: m_options->exportTempo = value != 0; break;
    case kRowSamplePeriod: m_options->samplePeriod = value; break;
    case kRowGain:
        m_options->audioGain = value;
        UpdateEstimate();
        break;
    case kRowSuffix:
        // Position 0 and anything outside the list mean no suffix.
        m_options->fileSuffix = value > 0 && value < int32_t(m_suffixTexts.size()) ? m_suffixTexts[size_t(value)] : "";
        UpdateDestination();
        break;
    case kRowLevels: {
        // Choice 1 is stored as gain 0; the other choice takes the gain given to Setup, so a gain
        // typed earlier in the row does not come back.
        m_options->audioGain = value == 1 ? 0 : m_manualGain;
        const int gainRow = m_grid->FindRow(kRowGain);
        // The gain row exists exactly while the gain is not 0: it is removed, appended or, if
        // already there, given the new value.
        if (m_options->audioGain == 0 && gainRow != KEP_NONE)
            m_grid->RemoveRow(gainRow);
        else if (m_options->audioGain != 0 && gainRow == KEP_NONE)
            AddRow(kRowGain);
        else if (gainRow != KEP_NONE)
            m_grid->SetValue(gainRow, m_options->audioGain);
        break;
    }
    default:
        AssertFail(923);
        break;
    }
}

void CRynExportFormatPage::OnMidiFormat(uint16_t format)
{
    CVrxTraceScope trace(kFileId, 21);
    const bool wasMultiple = m_options->midiLayout == kMultipleSmf0;
    m_options->midiLayout = format;
    const bool multiple = format == kMultipleSmf0;
    // Layouts 0 and 1 have the same rows, so the grid changes only when the one-file-per-track
    // layout is entered or left.
    if (multiple != wasMultiple) {
        if (multiple) {
            // Tempo goes right after control, at index 1, or at 2 when the lyrics row stands
            // between them; the suffix goes to the end, behind the master volume.
            AddRow(kRowTempo, m_hasLyrics ? 2 : 1);
            AddRow(kRowSuffix);
        } else {
            for (const int32_t id : {kRowTempo, kRowSuffix})
                if (const int row = m_grid->FindRow(id); row != KEP_NONE)
                    m_grid->RemoveRow(row);
        }
    }
    UpdateDestination();
}

// Rebuilds title, layout and path list from the options. GetPaths reads the paths back from this
// list, so a change of folder, name, layout or tracks must be followed by this call.
void CRynExportFormatPage::UpdateDestination()
{
    CVrxTraceScope trace(kFileId, 22);
    if (m_list == nullptr)
        return;
    m_list->clear();
    const bool multiple = m_options->type == 1 && m_options->midiLayout == kMultipleSmf0;
    std::string title = m_groupTemplate;
    // The placeholder becomes a plural ending: "File%s" would read "Files" for one file per track
    // and "File" otherwise.
    if (const size_t at = title.find("%s"); at != std::string::npos)
        title.replace(at, 2, multiple ? "s" : "");
    if (QWidget* group = GetDlgItem(kDestination))
        group->setProperty("title", RynQText(title));
    // With nothing to export the one file still shows where it would go.
    std::vector<std::string> paths = DestinationPaths();
    if (paths.empty() && !multiple)
        paths.push_back(DefaultExportPath(*m_options));

    QWidget* group = GetDlgItem(kDestination);
    QWidget* estimate = GetDlgItem(kEstimate);
    // Both rectangles start from the form's sizes. The fractions below multiply before they
    // divide, to lose little in whole numbers: a group 200 high gives a list of 200 * 27 / 40 =
    // 135, and a list 40 high gives a group of 145 for MIDI and 180 for audio.
    QRect groupRect = m_groupRect;
    QRect listRect = m_listRect;
    // Several files get a taller list; one file a shorter group, with room for the estimate
    // when it is audio.
    if (multiple)
        listRect.setHeight(m_groupRect.height() * 27 / 40);
    else if (m_options->type == 1)
        groupRect.setHeight(m_listRect.height() * 29 / 8);
    else
        groupRect.setHeight(m_listRect.height() * 18 / 4);
    if (group != nullptr)
        group->setGeometry(groupRect);
    m_list->setGeometry(listRect);
    // Long paths lose their middle, so that the folder's start and the file name both show.
    const QFontMetrics metrics(m_list->font());
    const int scrollBar = multiple ? m_list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
    // Frame, scroll bar and two average characters are taken off: 300 wide with a frame of 1, a
    // scroll bar of 17 and characters of 6 leaves 300 - 2 - 17 - 12 = 269. The scroll bar counts
    // only with one file per track.
    const int width = listRect.width() - 2 * m_list->frameWidth() - scrollBar - 2 * metrics.averageCharWidth();
    // The paths are the file system's bytes: shown as the program's text, kept as they are.
    for (const std::string& path : paths) {
        const QString full = RynQText(" " + FileNameToCp1252(path));
        auto* item = new QListWidgetItem(metrics.elidedText(full, Qt::ElideMiddle, width), m_list);
        item->setForeground(PathColor(this));
        // The visible text may be shortened and converted, so the exact bytes are stored beside it
        // for GetPaths.
        item->setData(Qt::UserRole, QByteArray::fromStdString(path));
        item->setToolTip(full);
    }
    if (estimate != nullptr)
        estimate->setVisible(m_options->type != 1);
    if (m_options->type != 1)
        UpdateEstimate();
}

uint64_t CRynExportFormatPage::EstimateBytes() const
{
    CVrxTraceScope trace(kFileId, 23);
    if (m_options == nullptr || m_options->type == 1 || m_section == nullptr)
        return 0;
    const int32_t start = m_section->TicksToMilliseconds(m_firstBar, 0);
    // A span that reaches the last bar ends at the section's length, since no next bar follows
    // whose start could be used. Any other span ends where the bar after it starts.
    const int32_t end = m_lastBar >= m_section->GetBarCount() - 1 ? m_section->TicksToMilliseconds(0, m_section->GetLength())
                                                                   : m_section->TicksToMilliseconds(m_lastBar + 1, 0);
    // The count-off adds 2000 ms per unit once, outside the loops: one unit and a span of 8000 ms
    // played twice give 2000 + 16000 = 18000 ms. The product is 64-bit so that a long span with
    // many loops does not overflow.
    const int64_t duration = int64_t(m_options->countOff) * 2000 + int64_t(end - start) * m_options->loopCount;
    // A negative length is raised to 0 before the cast, or it would turn into a huge unsigned
    // value.
    const auto ms = uint32_t(std::max<int64_t>(0, duration));
    if (m_options->type == 2)
        return KepWaveBytesForMs(m_options->wavFormat, ms);
    return m_codec.EstimateSize(Choice(), KepWaveBytesForMs(kCodeStereo16At44100, ms));
}

void CRynExportFormatPage::UpdateEstimate()
{
    CVrxTraceScope trace(kFileId, 24);
    QWidget* label = GetDlgItem(kEstimate);
    if (label == nullptr || m_options->type == 1)
        return;
    const uint64_t bytes = EstimateBytes();
    // The template gets whole megabytes and hundredths, cut off and not rounded: 12345678 bytes
    // give 12 and 34.
    RynSetWidgetText(label, VrxFormatText(m_estimateTemplate, {int(bytes / 1000000), int(bytes % 1000000 / 10000)}));
}

// Answers the full paths stored with the list items, without spaces at either end; the result is
// empty while there is no list.
std::vector<std::string> CRynExportFormatPage::GetPaths() const
{
    CVrxTraceScope trace(kFileId, 25);
    std::vector<std::string> paths;
    for (int i = 0; m_list != nullptr && i < m_list->count(); ++i)
        paths.push_back(Trimmed(m_list->item(i)->data(Qt::UserRole).toByteArray().toStdString()));
    return paths;
}

std::vector<std::string> CRynExportFormatPage::DestinationPaths()
{
    CVrxTraceScope trace(kFileId, 26);
    std::vector<std::string> names;
    SendToSheet(kRynAskTrackNames, reinterpret_cast<LPARAM>(&names));
    return CRynMidiExporter::FilePaths(names, *m_options);
}

void CRynExportFormatPage::OnBrowse()
{
    CVrxTraceScope trace(kFileId, 27);
    if (m_options->type == 1 && m_options->midiLayout == kMultipleSmf0) {
        // With one file per track only the folder is chosen. The dialog works on a copy, so
        // cancelling leaves the options as they are.
        std::string folder = m_options->folder;
        if (KepBrowseFolder(folder, RynDialogText(kFolderTitle), this)) {
            m_options->folder = folder;
            UpdateDestination();
        }
        return;
    }
    KepFileDialogSetup setup;
    setup.open = false;
    setup.title = RynDialogText(kFileTitle);
    setup.folderOverride = m_options->folder;
    setup.defaultName = m_options->fileName;
    setup.filters = {{ExportFilterStringId(m_options->type), 0}, {KEP_ALL_FILES_STRING, 0}};
    const QFont font = VrxGetAppFont(false, false);
    CKepFileDialog dialog(&font, this);
    dialog.Prepare(setup);
    if (dialog.DoModal() != 1)
        return;
    const std::filesystem::path chosen(dialog.GetFilePath());
    // The path is split into folder and name, and the last extension is dropped: /music/take.1.wav
    // gives /music and take.1.
    m_options->folder = chosen.parent_path().string();
    m_options->fileName = chosen.stem().string();
    UpdateDestination();
}

// The dialog works with the page's codec list, so it relies on the enumeration done at activation.
// The options change only on OK, and then the description and the estimate are brought up to date.
void CRynExportFormatPage::OnSelectCodec()
{
    CVrxTraceScope trace(kFileId, 28);
    CRynAudioCodecDlg dialog(GetSheet());
    dialog.Setup(&m_codec, Choice());
    if (dialog.DoModal() != IDOK)
        return;
    RynCodecChoice choice;
    dialog.GetChoice(choice);
    SetChoice(choice);
    UpdateFormatControls();
    UpdateEstimate();
}

// Checks in turn for missing tracks, a missing control track and files that already exist. Each
// refusal answers false before the base class is reached.
bool CRynExportFormatPage::OnWizardFinish()
{
    CVrxTraceScope trace(kFileId, 29);
    std::vector<std::string> names;
    SendToSheet(kRynAskTrackNames, reinterpret_cast<LPARAM>(&names));
    if (names.empty()) {
        RynAsk(kMsgNoContent, {}, kKepMbOk | kKepMbIconExclamation);
        return false;
    }
    // The question comes up only for MIDI without a control track, when separate files leave out
    // the tempo or the master volume is 0; anything but yes stops the export.
    if (m_options->type == 1 && !m_options->controlTrack
        && ((m_options->midiLayout == kMultipleSmf0 && !m_options->exportTempo) || m_options->masterVolume == 0)
        && RynAsk(kMsgControlNeeded, {}, kKepMbYesNo | kKepMbIconExclamation) != kKepIdYes)
        return false;
    std::vector<std::string> existing;
    for (const std::string& path : DestinationPaths()) {
        std::error_code error;
        // The error argument keeps a file system error from throwing; a path that cannot be
        // checked counts as absent.
        if (!path.empty() && std::filesystem::exists(path, error))
            existing.push_back(path);
    }
    if (!existing.empty()) {
        std::string list = FileNameToCp1252(VrxPathFolder(existing.front())) + "/\n";
        for (const std::string& path : existing)
            list += std::string(1, kBullet) + " " + FileNameToCp1252(VrxPathFileName(path)) + "\n";
        if (RynAsk(kMsgOverwrite, {list}, kKepMbYesNo | kKepMbIconQuestion) != kKepIdYes)
            return false;
        // The files are tried only after the user has agreed, and the first that cannot be
        // replaced stops the export.
        for (const std::string& path : existing)
            if (!CanReplace(path)) {
                RynAsk(kMsgCannotDelete, {FileNameToCp1252(path)}, kKepMbOk | kKepMbIconExclamation);
                return false;
            }
    }
    return CKepPropertyPage::OnWizardFinish();
}

bool CRynExportFormatPage::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 30);
    switch (id) {
    case kSmf0:
    case kSmf1:
    case kMultiple:
        if (code == BN_CLICKED)
            OnMidiFormat(id == kSmf0 ? 0 : id == kMultiple ? kMultipleSmf0 : 1);
        return true;
    case kStereo:
    case kFrequency:
    case kResolution:
        // The check box and the combos share this test: the one reports a click, the others a
        // changed selection.
        if (code == BN_CLICKED || code == CBN_SELCHANGE)
            WaveFormatFromControls();
        return true;
    case kBrowse:
        if (code == BN_CLICKED)
            OnBrowse();
        return true;
    case kSelectCodec:
        if (code == BN_CLICKED)
            OnSelectCodec();
        return true;
    case kGrid:
        if (code == KEP_GN_CHANGED)
            OnOptionChanged();
        else if (code == KEP_GN_TABOUT || code == KEP_GN_UPOUT || code == KEP_GN_DOWNOUT)
            rynpart::TabOutOfGrid(*m_grid, code);
        return true;
    default:
        return CKepPropertyPage::OnCommand(id, code, lParam);
    }
}
