/*
 * Lets the user pick a MIDI file, splits it into sources, plays them and hands the checked ones
 * on. LoadFile decodes the file and BuildSources fills m_sources, with m_chosen running parallel
 * to it and the list rows in the same order. Playback goes from PlayButton through StartPlay to
 * OnStreamStarted; timerEvent notices when the sound ends and calls OnStreamStopped, which either
 * resets the page or restarts the stream after a seek. m_active, m_playing, m_seeking and
 * m_restartPending together hold that state, so the order in which they change matters. m_revision
 * rises when the sources or the choice change, and GetSelection answers it.
 */
#include "music/songdialogs/RynImportMidiPage.h"
#include "music/songdialogs/RynPageButtons.h"

#include "common/VrxFormat.h"
#include "common/VrxUtility.h"
#include "framework/app/KepApp.h"
#include "framework/controls/KepPositionCtrl.h"
#include "framework/controls/KepTextLogDlg.h"
#include "framework/document/KepDocHost.h"
#include "framework/foundation/KepMidiEvent.h"
#include "framework/foundation/KepMidiKinds.h"
#include "framework/foundation/KepMidiStream.h"
#include "framework/drawing/KepThemeXP.h"
#include "framework/windows/KepPropertySheet.h"
#include "music/app/RynApp.h"
#include "music/compiler/RynSectionCompiler.h"
#include "music/exchange/ImportAudition.h"
#include "music/exchange/MidiListing.h"
#include "music/exchange/MidiSourceTracks.h"
#include "music/exchange/ExchangeMessages.h"
#include "music/exchange/RynMidiFile.h"
#include "music/events/RynSongParts.h"
#include "music/settings/RynConfigManager.h"
#include "music/settings/RynMidiSettings.h"
#include "music/song/RynSongSettings.h"
#include "music/songdialogs/RynDialogItems.h"
#include "music/songdialogs/RynImportSheet.h"
#include "music/songdialogs/RynSongSettingsOf.h"
#include "music/songdialogs/SongDialogText.h"
#include "music/tracks/RynMidiTextMap.h"
#include "platform/core/Cp1252.h"
#include "platform/gdi/KepLogFontOf.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/gdi/KepPathEllipsis.h"
#include "platform/resources/KepResources.h"
#include "platform/shell/DiskFile.h"
#include "platform/shell/MemoryFile.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/VrxApp.h"
#include "common/VrxTraceScope.h"

#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QKeyEvent>
#include <QSlider>
#include <QTimerEvent>
#include <QTreeWidget>

#include <algorithm>

namespace {
// Goes to every trace scope together with a number that belongs to one function; a new function
// needs a number not yet used here.
constexpr uint16_t kFileId = 2067;
}  // namespace

namespace {
// One string holds all three column headings; OnInitDialog takes them apart as fields 0, 1 and 2.
constexpr int kColumns = 10318;
constexpr int kChunkLabel = 10319;
constexpr int kChannelLabel = 10338;
constexpr int kCommonLabel = 10341;
constexpr int kFileInfo = 10342;
constexpr int kPositionFormat = 10344;
constexpr int kOpenCaption = 10346;
constexpr int kEventsCaption = 10348;
constexpr int kMapCaption = 10349;
// The log window's help topics: the event listing's and the file map's.
constexpr uint16_t kEventsLogHelp = 1;
constexpr uint16_t kMapLogHelp = 2;
// LoadFile pairs the messages with its results: kMsgBadData goes with 1, kMsgOpenFailed and
// kMsgReadFailed with 2. ReportLoad chooses its message box by them.
constexpr int kMsgNothingChosen = 10351;
constexpr int kMsgBadData = 10352;
constexpr int kMsgOpenFailed = 6235;
constexpr int kMsgReadFailed = 6236;
constexpr int kMidiFilter = 10304;
constexpr int kAllFilter = 6251;
constexpr int kFolderImport = 203;
constexpr int kItemNoteNames = 202;
constexpr int kItemChannelsFromOne = 209;
constexpr int kItemOctave = 212;
constexpr uint16_t kTextColour = 101;
constexpr uint16_t kLogText = 222;
constexpr uint16_t kLogBack = 223;
// FF 05 is the lyric meta event of standard MIDI files. OnWizardNext looks for this type in
// checked sources that have no channel of their own.
constexpr uint32_t kMetaLyric = 0x1080FF05;
// Milliseconds between position updates, and so also roughly how long the end of a stream can go
// unnoticed, since the same timer looks for it.
constexpr int kPositionPeriod = 50;

// Read again for every load, so a changed channel numbering setting shows with the next file and
// not in the list already built.
MidiSourceLabels Labels()
{
    CVrxTraceScope trace(kFileId, 23);
    MidiSourceLabels labels;
    labels.chunkFormat = KepLoadString(kChunkLabel);
    labels.channelFormat = KepLoadString(kChannelLabel);
    labels.common = KepLoadString(kCommonLabel);
    labels.channelsFromOne = RynHostGeneralItem(kItemChannelsFromOne, 1) != 0;
    return labels;
}

// The program's General MIDI instrument names, for the listings.
const MidiNameLookup& InstrumentNames()
{
    CVrxTraceScope trace(kFileId, 24);
    // Loaded once, on the first call, and kept until the program ends, because the lookup below
    // and the reference given to callers depend on it.
    static const CRynMidiTextMap* table = [] {
        auto* names = new CRynMidiTextMap;
        names->Load(kRynResourceData, kRynInstrumentNamesId);
        return names;
    }();
    // The lambda needs no capture, as the table is a static.
    static const MidiNameLookup lookup = [](int number) { return table->GetNameOrEmpty(number); };
    return lookup;
}

// Answers 0 while the application, its configuration or its MIDI settings do not exist, which
// leaves the shown position uncorrected.
int32_t OutputLatency()
{
    CVrxTraceScope trace(kFileId, 26);
    CRynApp* app = GetRynApp();
    CRynConfigManager* store = app != nullptr ? app->GetMusicConfig() : nullptr;
    return store != nullptr && store->GetMidiSettings() != nullptr ? store->GetMidiSettings()->GetOutputLatency() : 0;
}

// Events that are neither note on nor note off; the null event that ends a source early
// at the file's end is none of the file's.
int CountControls(const CKepMidiTrack& events)
{
    CVrxTraceScope trace(kFileId, 27);
    int nulls = 0;
    for (int e = 0; e < events.GetCount(); ++e)
        nulls += events.GetTypeAt(e) == KEP_MIDI_NULL ? 1 : 0;
    // With 12 events that are not notes, one of them the null that BuildSources put at the end
    // tick, the list shows 11.
    return events.CountOtherEvents() - nulls;
}

// The program's own texts are in code page 1252 while Qt wants Unicode, so text passes through
// here on its way to a widget.
QString Text(const std::string& text)
{
    CVrxTraceScope trace(kFileId, 28);
    return QString::fromStdString(Cp1252ToUtf8(text));
}
} // namespace

CRynImportMidiPage::CRynImportMidiPage()
    : CKepPropertyPage(kDialogId, 0)
    , m_file(std::make_unique<CRynMidiFile>())
{
    CVrxTraceScope trace(kFileId, 29);
    // KEP_NONE stands for "no file decoded"; GetTotalMs tests for it before it converts the tick.
    m_endTick = KEP_NONE;
}

// Only the sound is stopped. OnStreamStopped is not called, since it would update controls of a
// page that is going away. A drag in progress has already cancelled its stream in OnSlider.
CRynImportMidiPage::~CRynImportMidiPage()
{
    CVrxTraceScope trace(kFileId, 30);
    if (m_playing || m_restartPending)
        if (CKepApp* app = KepGetApp())
            app->CancelStream();
}

// Loads a file without showing messages, as it may run before the page has a window. The result
// waits in m_presetResult until RunScheduled reports it. The answer tells whether there are
// sources to list.
bool CRynImportMidiPage::SetFilePath(const std::string& path)
{
    CVrxTraceScope trace(kFileId, 31);
    m_presetResult = LoadFile(&path, nullptr);
    // The choice depends on the song layout that the sheet names; without a sheet it is left to
    // OnInitDialog.
    if (m_presetResult == 0 && GetSheet() != nullptr)
        Autoselect();
    ++m_revision;
    if (HasWindow())
        FillTrackList();
    return !m_sources.empty();
}

// A null path asks the user for a file. Cancelling that dialog answers false and keeps the present
// file and choice, though a running audition has stopped by then. Once a path is known the old
// sources go first, so a load that fails leaves an empty list.
bool CRynImportMidiPage::OpenFile(const std::string* path)
{
    CVrxTraceScope trace(kFileId, 32);
    std::string chosen;
    // Another file is chosen in silence: the audition stops before the file dialog shows.
    if (m_playing || m_restartPending || m_seeking) {
        if (CKepApp* app = KepGetApp())
            app->CancelStream();
        // Both flags are cleared before OnStreamStopped is called; with m_seeking still set it
        // would skip the reset, and with both set it would start the stream again.
        m_seeking = false;
        m_restartPending = false;
        OnStreamStopped();
    }
    if (path == nullptr) {
        CKepDocHost* host = KepGetDocHost();
        KepFileDialogRequest request;
        request.open = true;
        request.captionId = kOpenCaption;
        request.folderId = kFolderImport;
        request.filters = {{kMidiFilter, kFolderImport}, {kAllFilter, 0}};
        KepFileDialogResult result;
        if (host == nullptr || !host->PromptFileName(request, result) || result.path.empty())
            return false;
        chosen = result.path;
        path = &chosen;
    }
    CKepDocHost* host = KepGetDocHost();
    if (host != nullptr)
        host->BeginWaitCursor();
    ClearSources();
    // Locks check marks, buttons and highlighting while the file is read and while ReportLoad may
    // have a message box open.
    m_busy = true;
    if (HasWindow())
        FillTrackList();
    const int result = LoadFile(path, nullptr);
    ReportLoad(result);
    // Must come before the list is filled below, or UpdateControls would leave the controls
    // disabled.
    m_busy = false;
    if (host != nullptr)
        host->EndWaitCursor();
    if (result == 0)
        Autoselect();
    ++m_revision;
    if (HasWindow())
        FillTrackList();
    // Called for its side effect: the Next button follows whether the new file gave any sources.
    OnSetActive();
    return result == 0;
}

// Works in two ways. With a path it replaces the loaded file and its sources; with only a map it
// reads m_path again for the map text and leaves the sources alone. Answers 0 for success or when
// there is no path to read, 1 when the tracks could not be decoded, 2 when the file could not be
// opened or read. The path must not point to m_path, which is cleared before the path is copied.
int CRynImportMidiPage::LoadFile(const std::string* path, std::string* map)
{
    CVrxTraceScope trace(kFileId, 33);
    const auto preference = uint16_t(RynHostGeneralItem(kItemNoteNames, 4256));
    const bool lowerOctave = RynHostGeneralItem(kItemOctave, 0) != 0;
    // The cached map and the last message belong to the previous read, so they go even when only a
    // map is wanted.
    m_mapText.clear();
    m_loadMessageId = 0;
    m_loadMessage.clear();
    // Skipped for a pure map request, which needs m_path to find the file and must keep the listed
    // sources.
    if (path != nullptr || map == nullptr) {
        m_file->Clear();
        ClearSources();
        m_path.clear();
    }
    const std::string target = path != nullptr ? *path : m_path;
    if (target.empty())
        return 0;
    // Kept apart from m_path, which stays empty after a failed load, so that ReportLoad can still
    // name the file.
    m_loadPath = target;
    CDiskFile file;
    if (!file.Open(target, CDiskFile::Mode::Read)) {
        m_loadMessageId = kMsgOpenFailed;
        return 2;
    }
    CRynMidiFile& midi = *m_file;
    std::string error;
    if (!midi.Read(file, error) || midi.CountTrackChunks() == 0) {
        m_loadMessageId = kMsgReadFailed;
        // The reader says why it failed; a file it read that holds no track says so too.
        m_loadMessage = !error.empty() ? error : std::string(kTextTrackConfiguration);
        midi.Clear();
        return 2;
    }
    std::vector<CKepMidiTrack> tracks(size_t(midi.CountTrackChunks()));
    CMemoryFile mapFile;
    // The instrument names and the map file are passed only when a map is wanted. The answer is
    // the tick at which the file ends, or KEP_NONE when decoding failed.
    const int32_t end = midi.ReadTracks(int(tracks.size()), tracks.data(), preference, lowerOctave,
                                        map != nullptr ? &InstrumentNames() : nullptr,
                                        map != nullptr ? &mapFile : nullptr);
    // Copied before the result is checked, because the map of a file that failed to decode is the
    // one ReportLoad offers to show.
    if (map != nullptr)
        *map = mapFile.Bytes();
    if (end == KEP_NONE || midi.GetDivision() <= 0) {
        // A failed map request sets no message and keeps the listed file; GetMapText then shows as
        // much of the map as was written.
        if (path != nullptr) {
            midi.Clear();
            m_loadMessageId = kMsgBadData;
        }
        return 1;
    }
    // m_path is set only here, after everything has been decoded, so a path that is not empty
    // means a file whose tracks were read.
    if (path != nullptr) {
        m_path = *path;
        m_format = midi.GetFormat();
        m_trackChunks = midi.CountTrackChunks();
        m_division = midi.GetDivision();
        m_endTick = end;
        // The texts are converted first, as both the title and the sources built below are taken
        // from these tracks.
        ReadMidiTextsAsProgramText(tracks);
        m_title = FindMidiFileTitle(tracks, KepLoadString(CRynSectionCompiler::kControlName));
        BuildSources(tracks);
    }
    return 0;
}

// Shows the message LoadFile left behind, if there is one. Since the id is cleared before the box
// opens, a second call without a new load says nothing.
void CRynImportMidiPage::ReportLoad(int result)
{
    CVrxTraceScope trace(kFileId, 34);
    const int id = m_loadMessageId;
    const std::string path = m_loadPath;
    m_loadMessageId = 0;
    if (id == 0)
        return;
    // The file system spells the name; the message shows the program's text.
    const std::string name = FileNameToCp1252(VrxPathFileName(path));
    if (id == kMsgOpenFailed) {
        RynAsk(id, {name}, kKepMbOk | kKepMbIconExclamation);
    } else if (id == kMsgReadFailed) {
        // This message takes two texts: the file's name and the reason LoadFile stored.
        RynAsk(id, {name, m_loadMessage}, kKepMbOk | kKepMbIconExclamation);
    } else if (result == 1 && RynAsk(id, {name}, kKepMbYesNo | kKepMbIconExclamation) == kKepIdYes) {
        // The map shows where the decoding failed; the list stays empty.
        std::string map;
        // The path is passed along with the map because the failed load left m_path empty.
        LoadFile(&path, &map);
        ShowLog(kMapCaption, " " + FileNameToCp1252(path), map, 92, 35);
    }
}

// Splits the decoded tracks into m_sources, starts with none of them checked and builds the tempo
// map. Needs m_format, m_division and m_endTick to be set already, which LoadFile does just
// before.
void CRynImportMidiPage::BuildSources(const std::vector<CKepMidiTrack>& tracks)
{
    CVrxTraceScope trace(kFileId, 35);
    BuildMidiSourceTracks(tracks, m_format, Labels(), m_sources);
    m_chosen.assign(m_sources.size(), false);
    m_tempoMap.RemoveAll();
    // Starts at 500000 microseconds per quarter note, the 120 beats a minute that holds in a MIDI
    // file until its first tempo event.
    m_tempoMap.Init(m_division, 500000);
    for (const auto& source : m_sources)
        if (source->channel == 128)
            source->events.CollectTempos(m_tempoMap);
    for (const auto& source : m_sources) {
        // Every source lasts to the end of the file, so that all of it can be heard.
        const int count = source->events.GetCount();
        // With a file ending at tick 1920, a source whose last event is at 1800 gets a null event
        // at 1920, while one with an event at 1920 stays as it is. An empty source gets one too.
        if (count == 0 || source->events.GetTime(count - 1) < m_endTick) {
            CKepMidiEvent null;
            source->events.Insert(m_endTick, null.SetNull(), false);
        }
    }
    // Closes the map at the file's end, after the tempos of all sources are in; GetTotalMs and the
    // seeks convert through it.
    m_tempoMap.Finish(m_endTick);
}

// Returns the page to "no file" except for m_path and m_revision, which are the caller's to
// change. The emptied tempo map makes GetTotalMs answer 0.
void CRynImportMidiPage::ClearSources()
{
    CVrxTraceScope trace(kFileId, 36);
    m_sources.clear();
    m_chosen.clear();
    m_title.clear();
    m_tempoMap.RemoveAll();
    m_endTick = KEP_NONE;
    m_format = -1;
    m_trackChunks = 0;
    m_division = 0;
}

// The pointers given out are borrowed from m_sources and must not be used after another file is
// loaded. A caller can compare the returned counter with the one it got before to see whether the
// sources or the choice have changed.
int CRynImportMidiPage::GetSelection(RynSourceSelection& selection) const
{
    CVrxTraceScope trace(kFileId, 37);
    selection.sources.clear();
    for (size_t i = 0; i < m_sources.size(); ++i) {
        if (m_chosen[i])
            selection.sources.push_back(m_sources[i].get());
    }
    selection.division = m_division;
    selection.endTick = m_endTick;
    return m_revision;
}

// The shares add up to 88 %, leaving the rest of the width free. A list not laid out yet counts as
// 400 wide, which gives columns of 228, 56 and 68.
void CRynImportMidiPage::SetColumnWidths(QTreeWidget& list)
{
    CVrxTraceScope trace(kFileId, 63);
    const int width = list.viewport()->width() > 0 ? list.width() : 400;
    list.setColumnWidth(0, width * 57 / 100);
    list.setColumnWidth(1, width * 14 / 100);
    list.setColumnWidth(2, width * 17 / 100);
}

bool CRynImportMidiPage::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 38);
    CKepPropertyPage::OnInitDialog();
    if (auto* list = qobject_cast<QTreeWidget*>(GetDlgItem(kSources))) {
        const std::string columns = KepLoadString(kColumns);
        list->setColumnCount(3);
        list->setHeaderLabels({Text(RynTextField(columns, 0)), Text(RynTextField(columns, 1)),
                               Text(RynTextField(columns, 2))});
        list->setRootIsDecorated(false);
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->header()->setSectionsClickable(false);
        list->header()->setStretchLastSection(false);
        SetColumnWidths(*list);
        list->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        list->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        QFont font = VrxGetAppFont(true, true);
        font.setPointSizeF(10);
        list->setFont(font);
        list->header()->setFont(this->font());
        QPalette palette = list->palette();
        palette.setColor(QPalette::Text, RynElementColor(kTextColour, palette.color(QPalette::Text)));
        list->setPalette(palette);
        QObject::connect(list, &QTreeWidget::itemChanged, this, [this, list](QTreeWidgetItem* item, int) {
            // An item not at the top level has index -1, which becomes a huge number as size_t and
            // is turned away by the range test below.
            const size_t row = size_t(list->indexOfTopLevelItem(item));
            // The signal comes for any change to an item, so one that leaves the check mark as
            // m_chosen has it is ignored.
            if (row >= m_chosen.size() || m_chosen[row] == (item->checkState(0) == Qt::Checked))
                return;
            // While a playback runs or a file loads the check marks stay as they are.
            if (m_active != 0 || m_busy) {
                // Without the blocker, putting the mark back would call this handler again.
                const QSignalBlocker block(list);
                item->setCheckState(0, m_chosen[row] ? Qt::Checked : Qt::Unchecked);
                return;
            }
            m_chosen[row] = item->checkState(0) == Qt::Checked;
            ++m_revision;
            UpdateControls();
            OnSetActive();
        });
        // Highlighting decides whether Play Solo and View Events have something to work on, so the
        // buttons follow it.
        QObject::connect(list, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateControls(); });
    }
    QFont bold = VrxGetAppFont(true, true);
    bold.setPointSizeF(8.5);
    if (QWidget* name = GetDlgItem(kFileName))
        name->setFont(bold);
    const KepLogFont big = KepLogFontOf(VrxGetAppFont(true, true));
    const QColor face = palette().color(QPalette::Button);
    m_position = new CKepPositionCtrl(0, this);
    m_total = new CKepPositionCtrl(0, this);
    if (m_position->CreateFromItem(this, kPosition)) {
        m_position->SetColors(0x000000, 0xFFFFFF);
        m_position->SetTextFont(big);
    }
    if (m_total->CreateFromItem(this, kTotal)) {
        // KepColor takes red in the lowest byte: a face colour of 240, 230, 220 becomes 0xDCE6F0.
        m_total->SetColors(RynElementKepColor(kTextColour, QColor(0, 0, 0x80)),
                           KepColor(face.red() | face.green() << 8 | face.blue() << 16));
        m_total->SetTextFont(big);
    }
    if (auto* slider = qobject_cast<QSlider*>(GetDlgItem(kSlider))) {
        // The range is the same for every file; AuditionSliderPos scales milliseconds to it, so a
        // long file moves the thumb more slowly.
        slider->setRange(0, kAuditionSliderRange);
        slider->setTickInterval(200);
        slider->setTickPosition(QSlider::TicksBelow);
        slider->installEventFilter(this);
        // Qt sends this signal after moving the slider position but before passing it on as the
        // value, so OnSlider can still put the thumb somewhere else.
        QObject::connect(slider, &QSlider::actionTriggered, this, [this](int action) { OnSlider(action); });
        // A release normally ends the drag's seek. After an End action, which OnSlider undoes, the
        // release only clears the flag.
        QObject::connect(slider, &QSlider::sliderReleased, this, [this] {
            if (m_endPressed)
                m_endPressed = false;
            else if (m_seeking)
                EndSeek();
        });
    }
    RynPageButtons::Setup(*this, {kOpenFile, kPlayAll, kPlaySelected, kPlaySolo}, {9530, 9486, 9527, 9526},
                          {kPlayAll, kPlaySelected, kPlaySolo});
    // The track list takes the room a larger window gives; its columns keep their shares and
    // the file's name shows as much of itself as the line now holds.
    m_anchors.SetFollowUp([this] {
        if (auto* list = qobject_cast<QTreeWidget*>(GetDlgItem(kSources)))
            SetColumnWidths(*list);
        ShowFileName();
    });
    m_anchors.Record(*this, {{kFileName, "LTR"}, {kSources, "LTRB"}, {kInfo, "TR"}, {kViewEvents, "TR"},
                             {kMap, "TR"}, {kSelectNone, "TR"}, {kSelectAll, "TR"}, {kAutoselect, "TR"},
                             {kPlayAll, "LB"}, {kPlaySelected, "LB"}, {kPlaySolo, "LB"}, {kPosition, "LB"},
                             {kSlider, "LRB"}, {kTotal, "RB"}});
    // The sheet names the song's layout only now: the first choice of tracks waits for it.
    if (!m_sources.empty())
        Autoselect();
    // Keeps the counter above 0, so that a caller which starts out from 0 takes the first
    // selection as new.
    m_revision = std::max(m_revision, 1);
    FillTrackList();
    // A file read before the page showed can go on at once; its troubles are told on the timer.
    m_openPending = m_path.empty();
    // Fires once the event loop runs again, so that the file dialog or a message box opens after
    // this function has returned.
    m_openTimer = startTimer(1);
    return true;
}

// The number of tracks to choose comes from the song layout: its entries of kind 4 or 2 are
// counted, so a layout with kinds 4, 2 and 7 gives a quota of 2. Without song settings the quota
// is 0.
void CRynImportMidiPage::Autoselect()
{
    CVrxTraceScope trace(kFileId, 39);
    const auto* settingsClass = reinterpret_cast<const KepSettingsClass*>(SendToSheet(kRynAskSettingsClass, 0));
    int quota = 0;
    if (std::unique_ptr<CRynSongSettings> settings = RynMakeSongSettings(settingsClass)) {
        for (int i = 0; i < settings->GetLayoutCount(); ++i) {
            const int32_t kind = RynTrackKind(settings->GetLayoutEntry(i, nullptr));
            quota += kind == 4 || kind == 2 ? 1 : 0;
        }
    }
    const std::vector<bool> chosen = AutoselectMidiSources(m_sources, quota);
    // An unchanged choice leaves the revision alone, so callers of GetSelection do not take it for
    // a new one.
    if (chosen != m_chosen) {
        m_chosen = chosen;
        ++m_revision;
    }
    if (HasWindow())
        FillTrackList();
}

void CRynImportMidiPage::ShowFileName()
{
    CVrxTraceScope trace(kFileId, 64);
    if (auto* name = qobject_cast<QLabel*>(GetDlgItem(kFileName))) {
        const std::string path = m_path.empty() ? std::string() : " " + FileNameToCp1252(m_path) + " ";
        // The folders give way to "...", never the file's own name.
        const QFontMetrics metrics = name->fontMetrics();
        // Eight pixels of the label stay free. Widths are measured on the converted text in the
        // label's own font, so the result fits what is really drawn.
        name->setText(Text(KepPathEllipsis(path, std::max(0, name->width() - 8), [&metrics](std::string_view part) {
            return int32_t(metrics.horizontalAdvance(Text(std::string(part))));
        })));
        name->setToolTip(Text(FileNameToCp1252(m_path)));
        QPalette palette = name->palette();
        palette.setColor(QPalette::WindowText, RynElementColor(kTextColour, palette.color(QPalette::WindowText)));
        name->setPalette(palette);
    }
}

// Rebuilds the rows from m_sources and m_chosen, in that order: row i is source i, which
// Highlighted and the check mark handler rely on. Highlighting is lost, as the items are new.
void CRynImportMidiPage::FillTrackList()
{
    CVrxTraceScope trace(kFileId, 40);
    ShowFileName();
    if (auto* list = qobject_cast<QTreeWidget*>(GetDlgItem(kSources))) {
        // Setting texts and check marks would otherwise reach the itemChanged handler for rows
        // still being built.
        const QSignalBlocker block(list);
        list->clear();
        for (size_t i = 0; i < m_sources.size(); ++i) {
            auto* item = new QTreeWidgetItem(list);
            item->setText(0, Text(" " + m_sources[i]->name));
            item->setText(1, QString::number(m_sources[i]->events.CountNoteOns()));
            item->setText(2, QString::number(CountControls(m_sources[i]->events)));
            item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
            item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, m_chosen[i] ? Qt::Checked : Qt::Unchecked);
        }
    }
    if (QWidget* info = GetDlgItem(kInfo)) {
        // Both are tested because OpenFile refreshes the page after ClearSources, when the old
        // path is still there but the division is already 0.
        const bool loaded = !m_path.empty() && m_division > 0;
        const std::string text = loaded
                ? VrxFormatText(KepLoadString(kFileInfo), {m_format, m_trackChunks, m_division}) : std::string();
        RynSetWidgetText(info, text);
        QPalette palette = info->palette();
        palette.setColor(QPalette::WindowText, RynElementColor(kTextColour, palette.color(QPalette::WindowText)));
        info->setPalette(palette);
    }
    if (auto* slider = qobject_cast<QSlider*>(GetDlgItem(kSlider))) {
        const int32_t total = GetTotalMs();
        // One line step is a second and one page step ten seconds. In a file of 200 seconds that
        // is a 200th and a 20th of the range; very long files still get a step of at least 1.
        slider->setSingleStep(total > 0 ? std::max(1, MulDiv(kAuditionSliderRange, 1000, total)) : 1);
        slider->setPageStep(total > 0 ? std::max(1, MulDiv(kAuditionSliderRange, 10000, total)) : 1);
    }
    ShowPosition(false, GetTotalMs(), false);
    ShowPosition(true, 0, true);
    UpdateControls();
}

// Answers 0 when no file is loaded or its end cannot be converted, and callers take 0 as "no
// length".
int32_t CRynImportMidiPage::GetTotalMs() const
{
    CVrxTraceScope trace(kFileId, 41);
    if (m_tempoMap.GetCount() == 0 || m_endTick == KEP_NONE)
        return 0;
    const int32_t ms = m_tempoMap.TickToMs(m_endTick);
    return ms == KEP_NONE ? 0 : ms;
}

// While stopped or seeking the position is the base itself, which a seek sets to its target. While
// playing, the time since the start is added and the output latency taken into account, so that
// the display goes with what is heard.
int32_t CRynImportMidiPage::GetPositionMs() const
{
    CVrxTraceScope trace(kFileId, 42);
    if (m_seeking || !m_playing)
        return m_positionBase;
    return AuditionHeardMs(m_positionBase, int32_t(m_clock.elapsed()), OutputLatency());
}

// Highlighted rows are separate from checked ones: the check marks choose what is imported, the
// highlighting what is listed or played alone.
std::vector<bool> CRynImportMidiPage::Highlighted() const
{
    CVrxTraceScope trace(kFileId, 43);
    std::vector<bool> rows(m_sources.size(), false);
    if (const auto* list = qobject_cast<QTreeWidget*>(GetDlgItem(kSources)))
        for (size_t i = 0; i < rows.size(); ++i)
            if (const QTreeWidgetItem* item = list->topLevelItem(int(i)))
                rows[i] = item->isSelected();
    return rows;
}

// Brings the controls in line with the playback and loading state. It only reads that state, so it
// has to be called after the flags have changed.
void CRynImportMidiPage::UpdateControls()
{
    CVrxTraceScope trace(kFileId, 44);
    if (!HasWindow())
        return;
    const bool active = m_playing || m_seeking;
    const bool idle = !m_busy && !active;
    const std::vector<bool> highlighted = Highlighted();
    const bool anyHighlighted = std::find(highlighted.begin(), highlighted.end(), true) != highlighted.end();
    const auto enable = [this](int id, bool on) {
        if (QWidget* control = GetDlgItem(id))
            control->setEnabled(on);
    };
    enable(kOpenFile, !m_busy);
    // The running button stays enabled, since pressing it again stops the sound. The other play
    // buttons need an idle page and at least one note among the sources they would play.
    for (const int id : {kPlayAll, kPlaySelected, kPlaySolo})
        RynPageButtons::Set(GetDlgItem(id),
                            m_active == id
                                || (idle && m_active == 0 && AuditionHasNotes(m_sources, id, m_chosen, highlighted)),
                            m_active == id);
    // Outside a playback there is no position to move, and OnSlider ignores actions then as well.
    enable(kSlider, active);
    enable(kMap, idle && !m_path.empty());
    enable(kViewEvents, idle && anyHighlighted);
    for (const int id : {kSelectNone, kSelectAll, kAutoselect})
        enable(id, idle && !m_sources.empty());
    // Highlighting is frozen during playback because StartPlay reads it again after a seek and has
    // to find the same rows.
    if (auto* list = qobject_cast<QTreeWidget*>(GetDlgItem(kSources)))
        list->setSelectionMode(m_active != 0 || m_busy ? QAbstractItemView::NoSelection
                                                       : QAbstractItemView::ExtendedSelection);
}

void CRynImportMidiPage::SetAll(bool chosen)
{
    CVrxTraceScope trace(kFileId, 45);
    m_chosen.assign(m_sources.size(), chosen);
    ++m_revision;
    FillTrackList();
    OnSetActive();
}

bool CRynImportMidiPage::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 46);
    // Tested here as well as in UpdateControls, so a command that arrives while a control is
    // disabled has no effect.
    const bool idle = !m_busy && !m_playing && !m_seeking;
    switch (id) {
    case kOpenFile:
        // Allowed during a playback, which OpenFile stops itself.
        if (!m_busy)
            OpenFile(nullptr);
        return true;
    case kSelectNone:
    case kSelectAll:
        if (idle)
            SetAll(id == kSelectAll);
        return true;
    case kAutoselect:
        if (idle) {
            Autoselect();
            // Counts the command even when Autoselect found the same choice and left the counter
            // as it was.
            ++m_revision;
            OnSetActive();
        }
        return true;
    case kPlayAll:
    case kPlaySelected:
    case kPlaySolo:
        // Not limited to an idle page, because the same button also stops the playback; PlayButton
        // sorts out the cases.
        PlayButton(id);
        return true;
    case kViewEvents:
        if (idle) {
            const std::vector<bool> rows = Highlighted();
            // When several rows are highlighted, only the topmost is listed.
            const auto first = std::find(rows.begin(), rows.end(), true);
            if (first != rows.end()) {
                const auto row = size_t(first - rows.begin());
                // A blank, then the row's text as the list shows it (which starts with one).
                const std::string heading = "  " + m_sources[row]->name + "    (" + FileNameToCp1252(m_path) + ")";
                ShowLog(kEventsCaption, heading, GetEventText(int(row)), 80, 30);
            }
        }
        return true;
    case kMap:
        if (idle && !m_path.empty()) {
            const std::string& map = GetMapText();
            if (!map.empty())
                ShowLog(kMapCaption, " " + FileNameToCp1252(m_path), map, 92, 35);
        }
        return true;
    default:
        return CKepPropertyPage::OnCommand(id, code, lParam);
    }
}

// An index outside the sources gives an empty text. The listing uses the note name and octave
// settings of the moment, which may differ from those in force at loading.
std::string CRynImportMidiPage::GetEventText(int source) const
{
    CVrxTraceScope trace(kFileId, 47);
    if (source < 0 || source >= int(m_sources.size()))
        return {};
    CMemoryFile text;
    WriteMidiListing(text, m_sources[size_t(source)]->events, uint16_t(RynHostGeneralItem(kItemNoteNames, 4256)),
                     RynHostGeneralItem(kItemOctave, 0) != 0, &InstrumentNames());
    return text.Bytes();
}

// The map is made on first request by reading the file from disk again, then kept until the next
// LoadFile clears it. A file without a path gives an empty text.
const std::string& CRynImportMidiPage::GetMapText()
{
    CVrxTraceScope trace(kFileId, 48);
    if (m_mapText.empty() && !m_path.empty()) {
        CKepDocHost* host = KepGetDocHost();
        if (host != nullptr)
            host->BeginWaitCursor();
        m_busy = true;
        std::string map;
        const int result = LoadFile(nullptr, &map);
        // Stored only after LoadFile has returned, since that function empties m_mapText at its
        // start. A result of 1 keeps the part of the map that was written.
        m_mapText = map;
        m_busy = false;
        if (host != nullptr)
            host->EndWaitCursor();
        // The file moved away or changed since it was listed: the message says why there is
        // no map; the tracks already listed stay.
        if (result == 2) {
            m_mapText.clear();
            ReportLoad(result);
        }
    }
    return m_mapText;
}

void CRynImportMidiPage::ShowLog(int captionId, const std::string& heading, const std::string& text, int columns,
                                 int rows)
{
    CVrxTraceScope trace(kFileId, 49);
    // The sheet is preferred as parent, so the log belongs to the whole wizard and not to this
    // page alone.
    CKepTextLogDlg dialog(GetSheet() != nullptr ? static_cast<QWidget*>(GetSheet()) : this,
                          captionId == kEventsCaption ? kEventsLogHelp : kMapLogHelp);
    dialog.SetContent(KepLoadString(captionId).c_str(), heading, text, QFontDatabase::systemFont(QFontDatabase::FixedFont),
                      RynElementKepColor(kLogText, Qt::black), RynElementKepColor(kLogBack, Qt::white), columns, rows);
    dialog.DoModal();
}

// Sorts out a press on a play button. The button already sounding goes to StartPlay, which stops
// it; another button is ignored until the page is stopped. Otherwise playback begins at the start
// tick the choice gives.
void CRynImportMidiPage::PlayButton(int button)
{
    CVrxTraceScope trace(kFileId, 50);
    if (m_active == button && (m_playing || m_seeking)) {
        StartPlay(button, 0);
        return;
    }
    if (m_active != 0 || m_busy)
        return;
    const AuditionChoice choice = ChooseAuditionSources(m_sources, button, m_chosen, Highlighted());
    if (choice.sources.empty())
        return;
    StartPlay(button, choice.startTick);
}

// Starts the button's sources at a tick, or stops them when they are playing or waiting to
// restart. OnStreamStopped also comes here after a seek, so it has to clear m_playing and
// m_restartPending first, or the restart would be taken for a stop.
void CRynImportMidiPage::StartPlay(int button, int32_t startTick)
{
    CVrxTraceScope trace(kFileId, 51);
    CKepApp* app = KepGetApp();
    if (m_playing || m_restartPending) {
        // Pressing the running button again stops; the stop finishes the work.
        m_seeking = false;
        m_restartPending = false;
        if (app != nullptr)
            app->CancelStream();
        OnStreamStopped();
        return;
    }
    if (app == nullptr || !app->HasMidiOut(true)) {
        // Makes OnStreamStopped do its full reset, also when a seek was meant to go on and there
        // is no MIDI output.
        m_seeking = false;
        OnStreamStopped();
        return;
    }
    // Chosen afresh on a restart too; only the sources are used, as the caller's tick replaces the
    // start tick.
    const AuditionChoice choice = ChooseAuditionSources(m_sources, button, m_chosen, Highlighted());
    if (choice.sources.empty() || m_division <= 0)
        return;
    AuditionChoice from = choice;
    from.startTick = std::max(0, startTick);
    auto stream = std::make_unique<CKepMidiStream>();
    BuildAuditionStream(*stream, m_sources, from, m_division, app->GetDefaultReverb());
    m_active = button;
    // The clock counts from 0 at each start, so the starting point is kept here in milliseconds.
    // With 480 ticks to a quarter at 120 beats a minute, tick 960 gives 1000.
    const int32_t base = m_tempoMap.TickToMs(from.startTick);
    m_positionBase = base == KEP_NONE ? 0 : base;
    if (!app->StartStream(stream.get(), nullptr, 0, true, 1)) {
        // No stream started: the page stays stopped.
        m_seeking = false;
        OnStreamStopped();
        return;
    }
    // The application has accepted the stream, so the page must not delete it. On the failure path
    // above the unique_ptr still owns it and frees it.
    stream.release();
    OnStreamStarted();
}

void CRynImportMidiPage::OnStreamStarted()
{
    CVrxTraceScope trace(kFileId, 52);
    m_playing = true;
    m_seeking = false;
    m_restartPending = false;
    UpdateControls();
    m_clock.start();
    // The timer keeps running through a seek, so a restart finds it already there and must not
    // start a second one.
    if (m_positionTimer == 0)
        m_positionTimer = startTimer(kPositionPeriod);
}

// Ends a playback in one of three ways. Without a seek everything goes back to the start. With a
// seek waiting for the old stream to end, playback resumes at the target. With a drag still in the
// user's hand only the controls are updated, and EndSeek does the rest.
void CRynImportMidiPage::OnStreamStopped()
{
    CVrxTraceScope trace(kFileId, 53);
    m_playing = false;
    if (!m_seeking) {
        if (m_positionTimer != 0) {
            killTimer(m_positionTimer);
            m_positionTimer = 0;
        }
        m_active = 0;
        m_positionBase = 0;
        ShowPosition(true, 0, true);
    } else if (m_restartPending) {
        // Cleared before StartPlay, which would otherwise see it as a press to stop.
        m_restartPending = false;
        // During a seek m_positionBase holds the target in milliseconds, and the stream needs it
        // as a tick.
        const int32_t tick = m_tempoMap.MsToTick(m_positionBase);
        StartPlay(m_active, tick == KEP_NONE ? 0 : tick);
    }
    UpdateControls();
}

// Turns a slider action into a seek: finds the target, silences the stream and shows the new
// position. EndSeek then restarts the sound, at once or when a drag is released.
void CRynImportMidiPage::OnSlider(int action)
{
    CVrxTraceScope trace(kFileId, 54);
    if (!m_playing && !m_seeking)
        return;
    auto* slider = qobject_cast<QSlider*>(GetDlgItem(kSlider));
    // A seek steps from where the stream is, not from the position shown behind it.
    const int32_t current = m_seeking || !m_playing ? m_positionBase : m_positionBase + int32_t(m_clock.elapsed());
    const int32_t total = GetTotalMs();
    AuditionScroll scroll = AuditionScroll::EndScroll;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: scroll = AuditionScroll::LineLeft; break;
    case QAbstractSlider::SliderSingleStepAdd: scroll = AuditionScroll::LineRight; break;
    case QAbstractSlider::SliderPageStepSub: scroll = AuditionScroll::PageLeft; break;
    case QAbstractSlider::SliderPageStepAdd: scroll = AuditionScroll::PageRight; break;
    case QAbstractSlider::SliderMove: scroll = AuditionScroll::Track; break;
    case QAbstractSlider::SliderToMinimum: scroll = AuditionScroll::Home; break;
    case QAbstractSlider::SliderToMaximum: scroll = AuditionScroll::End; break;
    default: return;
    }
    if (scroll == AuditionScroll::End) {
        // The end key changes nothing.
        m_endPressed = true;
        // Qt has already moved the thumb to the end, so it is put back to the stream's place.
        if (slider != nullptr)
            slider->setSliderPosition(AuditionSliderPos(current, total));
        return;
    }
    const int32_t target =
            AuditionSeekTarget(scroll, current, total, slider != nullptr ? slider->sliderPosition() : 0);
    if (target == KEP_NONE)
        return;
    const bool wasPlaying = m_playing;
    // Set before the stream is cancelled, so that the stop counts as part of a seek and keeps
    // m_active and the position timer.
    m_seeking = true;
    m_positionBase = target;
    m_endPressed = false;
    ShowPosition(true, target, false);
    // In a drag the thumb stays where the user holds it; for the other actions it is moved to the
    // computed target.
    if (slider != nullptr && scroll != AuditionScroll::Track)
        slider->setSliderPosition(AuditionSliderPos(target, total));
    if (wasPlaying) {
        if (CKepApp* app = KepGetApp())
            app->CancelStream();
        // Tells the timer that the silence is intended. Further moves of the same drag find it
        // false and do not cancel again.
        m_playing = false;
    }
    // Keys, clicks and the wheel end their seek at once; a drag ends when the thumb is let go.
    if (scroll != AuditionScroll::Track || slider == nullptr || !slider->isSliderDown())
        EndSeek();
}

// Resumes playback at m_positionBase. If the cancelled stream is still active, a second one is not
// started yet: m_restartPending makes the timer wait for its end, and OnStreamStopped then does
// the restart.
void CRynImportMidiPage::EndSeek()
{
    CVrxTraceScope trace(kFileId, 55);
    m_seeking = true;
    const CKepApp* app = KepGetApp();
    if (app != nullptr && app->IsStreamActive(true)) {
        m_restartPending = true;
        return;
    }
    const int32_t tick = m_tempoMap.MsToTick(m_positionBase);
    StartPlay(m_active, tick == KEP_NONE ? 0 : tick);
}

// Writes a time into the current or the total display. The slider follows only for the current
// position and only when asked, so that a seek can place the thumb itself.
void CRynImportMidiPage::ShowPosition(bool current, int32_t ms, bool moveSlider)
{
    CVrxTraceScope trace(kFileId, 56);
    CKepPositionCtrl* display = current ? m_position : m_total;
    if (display != nullptr)
        display->SetText(AuditionPositionText(KepLoadString(kPositionFormat), ms));
    if (!current || !moveSlider)
        return;
    if (auto* slider = qobject_cast<QSlider*>(GetDlgItem(kSlider))) {
        const int32_t position = AuditionSliderPos(ms, GetTotalMs());
        // A thumb held by the user is never moved by the timer.
        if (slider->sliderPosition() != position && !slider->isSliderDown()) {
            const QSignalBlocker block(slider);
            slider->setValue(position);
        }
    }
}

// The position slider is a trackbar: Page Down and Down go on through the file, Page Up and Up
// go back (Qt's slider takes them the other way round).
bool CRynImportMidiPage::eventFilter(QObject* watched, QEvent* event)
{
    CVrxTraceScope trace(kFileId, 65);
    auto* slider = qobject_cast<QSlider*>(GetDlgItem(kSlider));
    if (event->type() == QEvent::KeyPress && slider != nullptr && watched == slider) {
        QAbstractSlider::SliderAction action = QAbstractSlider::SliderNoAction;
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_PageDown: action = QAbstractSlider::SliderPageStepAdd; break;
        case Qt::Key_PageUp: action = QAbstractSlider::SliderPageStepSub; break;
        case Qt::Key_Down: action = QAbstractSlider::SliderSingleStepAdd; break;
        case Qt::Key_Up: action = QAbstractSlider::SliderSingleStepSub; break;
        default: break;
        }
        if (action != QAbstractSlider::SliderNoAction) {
            // Goes through the same actionTriggered signal as a click, and so reaches OnSlider.
            // The event counts as handled, since Qt would otherwise add its own step in the
            // opposite direction.
            slider->triggerAction(action);
            return true;
        }
    }
    return CKepPropertyPage::eventFilter(watched, event);
}

// The playing position sits in an edit frame, the total length in a panel.
void CRynImportMidiPage::paintEvent(QPaintEvent* event)
{
    CVrxTraceScope trace(kFileId, 62);
    // The base page paints first, so that the frames lie on top.
    CKepPropertyPage::paintEvent(event);
    KepPainterDC dc(*static_cast<QPaintDevice*>(this));
    const CKepThemeXP theme;
    theme.DrawEditFramesAroundItems(dc, 0, this, {kPosition}, 1);
    theme.DrawPanelFramesAroundItems(dc, 0, this, {kTotal}, 1, 1);
}

// Serves two timers: the one that runs once after the page opens, and the position timer, which
// moves the display and finds out when the sound has ended.
void CRynImportMidiPage::timerEvent(QTimerEvent* event)
{
    CVrxTraceScope trace(kFileId, 57);
    if (event->timerId() == m_openTimer) {
        RunScheduled();
        return;
    }
    if (event->timerId() != m_positionTimer) {
        CKepPropertyPage::timerEvent(event);
        return;
    }
    const CKepApp* app = KepGetApp();
    // A stream waiting for the one it replaces to end has not stopped: it is about to sound.
    const bool sounding = app != nullptr && (app->IsStreamActive(true) || app->HasQueuedStream());
    // Covers both a piece that has played out and a cancelled stream that a seek was waiting for;
    // OnStreamStopped tells them apart. A drag has neither flag set and is left alone.
    if ((m_playing || m_restartPending) && !sounding) {
        OnStreamStopped();
        return;
    }
    if (m_playing && !m_seeking)
        ShowPosition(true, GetPositionMs(), true);
}

// Does the work left over from opening the page, once; a second call finds no timer and returns.
void CRynImportMidiPage::RunScheduled()
{
    CVrxTraceScope trace(kFileId, 58);
    if (m_openTimer == 0)
        return;
    // Stopped before a dialog opens, because a modal dialog runs its own event loop, in which the
    // timer would fire again.
    killTimer(m_openTimer);
    m_openTimer = 0;
    m_openPending = false;
    // The wizard opened with a file: tell what went wrong reading it, or ask for one.
    if (m_path.empty() && m_loadMessageId == 0 && m_presetResult == 0 && m_loadPath.empty())
        OpenFile(nullptr);
    else
        ReportLoad(m_presetResult);
    UpdateControls();
}

void CRynImportMidiPage::OnCancel()
{
    CVrxTraceScope trace(kFileId, 59);
    if (m_playing || m_restartPending)
        if (CKepApp* app = KepGetApp())
            app->CancelStream();
    // With the flags down, nothing restarts the sound while the sheet closes.
    m_seeking = false;
    m_restartPending = false;
    CKepPropertyPage::OnCancel();
}

// Answering -1 keeps the wizard on this page. That happens while the first file is still to be
// asked for, and when nothing checked can be imported. A running audition is stopped before the
// check, so it ends even if the page stays.
LRESULT CRynImportMidiPage::OnWizardNext()
{
    CVrxTraceScope trace(kFileId, 60);
    if (m_openPending)
        return -1;
    if (m_playing || m_restartPending) {
        if (CKepApp* app = KepGetApp())
            app->CancelStream();
        m_seeking = false;
        m_restartPending = false;
        OnStreamStopped();
    }
    // A checked track with a channel, or a common part with lyrics, can be imported.
    bool importable = false;
    for (size_t i = 0; i < m_sources.size() && !importable; ++i) {
        if (!m_chosen[i])
            continue;
        if (m_sources[i]->channel < 16) {
            importable = true;
            continue;
        }
        const CKepMidiTrack& events = m_sources[i]->events;
        // Stops at the first lyric event, as one is enough.
        for (int e = 0; e < events.GetCount() && !importable; ++e)
            importable = events.GetTypeAt(e) == kMetaLyric;
    }
    if (!importable) {
        RynAsk(kMsgNothingChosen, {}, kKepMbOk | kKepMbIconExclamation);
        return -1;
    }
    return CKepPropertyPage::OnWizardNext();
}

// Also called after a load or a change of choice, to refresh the wizard's buttons. Next depends
// only on there being sources; whether a useful one is checked is decided in OnWizardNext, which
// can explain its refusal.
bool CRynImportMidiPage::OnSetActive()
{
    CVrxTraceScope trace(kFileId, 61);
    const bool answer = CKepPropertyPage::OnSetActive();
    // Without a file's tracks the wizard cannot go on.
    if (GetSheet() != nullptr)
        KepPostMessage(GetSheet(), PSM_SETWIZBUTTONS, 0, m_sources.empty() ? 0 : PSWIZB_NEXT);
    return answer;
}
