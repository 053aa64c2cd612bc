#include "music/songdialogs/RynImportSectionPage.h"

#include "framework/controls/KepTextLogDlg.h"
#include "framework/document/KepDocHost.h"
#include "music/grid/controls/RynSectionCtrl.h"
#include "music/song/RynSectionSetup.h"
#include "music/songdialogs/RynDialogItems.h"
#include "music/songdialogs/RynImportOptionsDlg.h"
#include "music/tracks/RynMidiTextMap.h"
#include "platform/resources/KepResources.h"
#include "common/VrxFormat.h"

#include "music/events/RynPartRecord.h"
#include "music/events/RynSongParts.h"
#include "music/exchange/ImportAutoselect.h"
#include "music/exchange/RynImportRequest.h"
#include "music/exchange/RynMidiImporter.h"
#include "music/song/RynSection.h"
#include "music/song/RynSectionRefex.h"
#include "music/song/RynSongSettings.h"
#include "music/song/RynUndoManager.h"
#include "music/songdialogs/RynImportSheet.h"
#include "music/songdialogs/RynSongSettingsOf.h"
#include "music/songdialogs/RynTrackKeys.h"
#include "music/songdialogs/SongDialogText.h"
#include "platform/core/Cp1252.h"
#include "platform/ui/KepDispatch.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QHeaderView>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimerEvent>

namespace {

constexpr int32_t kRhythmKind = 2;
constexpr int32_t kMelodyKind = 4;
constexpr int kMsgLogCaption = 10362;
constexpr int kMsgNoDestination = 10367;
constexpr int kIgnoredFormat = 10465;
constexpr int kItemNoteNames = 202;
constexpr int kItemOctave = 212;
constexpr uint16_t kSourceColour = 229;
constexpr uint16_t kSourceShade = 230;
constexpr uint16_t kTextColour = 101;
constexpr uint16_t kLogText = 222;
constexpr uint16_t kLogBack = 223;

int32_t GeneralItem(int id, int32_t fallback)
{
    CKepDocHost* host = KepGetDocHost();
    return host != nullptr ? host->GetGeneralItem(id, fallback) : fallback;
}

KepColor ElementColour(uint16_t element, const QColor& fallback)
{
    const QColor colour = RynElementColor(element, fallback);
    return KepColor(colour.red() | colour.green() << 8 | colour.blue() << 16);
}

// The program's General MIDI instrument names, for the log.
const MidiNameLookup& InstrumentNames()
{
    static const CRynMidiTextMap* table = [] {
        auto* names = new CRynMidiTextMap;
        names->Load(kRynResourceData, kRynInstrumentNamesId);
        return names;
    }();
    static const MidiNameLookup lookup = [](int number) { return table->GetNameOrEmpty(number); };
    return lookup;
}

QString Text(const std::string& text)
{
    return QString::fromStdString(Cp1252ToUtf8(text));
}

} // namespace

CRynImportSectionPage::CRynImportSectionPage()
    : CKepPropertyPage(kDialogId, 0)
    , m_refex(std::make_unique<CRynSectionRefex>())
    , m_undo(std::make_unique<CRynUndoManager>())
{
}

CRynImportSectionPage::~CRynImportSectionPage() = default;

void CRynImportSectionPage::Rebuild()
{
    RynSourceSelection selection;
    const int revision = int(SendToSheet(kRynAskSelection, reinterpret_cast<LPARAM>(&selection)));
    if (m_section && revision == m_sourceRevision)
        return;
    m_sourceRevision = revision;
    m_sources = selection.sources;
    m_division = selection.division;
    m_endTick = selection.endTick;
    // A new choice of tracks starts from the import's own choices.
    InitMidiImportOptions(m_options);
    Import();
}

void CRynImportSectionPage::Import()
{
    StopPlay();
    ++m_revision;
    if (!m_layout)
        m_layout = RynMakeSongSettings(reinterpret_cast<const KepSettingsClass*>(SendToSheet(kRynAskSettingsClass, 0)));
    m_layoutTracks = m_layout ? RynLayoutTracks(*m_layout) : std::vector<RynLayoutTrack>();
    if (m_grid != nullptr)
        m_grid->ClearSection();
    m_section = std::make_unique<CRynSection>(m_refex.get(), m_undo.get());
    m_rows.clear();
    m_error.clear();
    m_ignored = 0;
    CKepDocHost* host = KepGetDocHost();
    if (host != nullptr)
        host->BeginWaitCursor();
    auto* progress = qobject_cast<QProgressBar*>(GetDlgItem(kProgress));
    if (progress != nullptr) {
        progress->setRange(0, 100);
        progress->setValue(0);
        progress->show();
    }
    CRynMidiImporter importer;
    importer.SetSources(m_sources, m_division, m_endTick);
    importer.SetProgress([progress](int position) {
        if (progress != nullptr)
            progress->setValue(position);
    });
    m_ignored = importer.ImportIntoSection(*m_section, m_comments, m_copyright, m_options, m_error);
    if (host != nullptr)
        host->EndWaitCursor();
    if (m_ignored < 0) {
        m_ignored = 0;
        if (m_error.empty())
            m_error = "The chosen tracks cannot become a song.";
        return;
    }
    for (int t = 0; t < m_section->GetTrackCount(); ++t) {
        const uint16_t id = m_section->GetTrackId(t);
        const int32_t kind = RynTrackKind(id);
        if (kind >= kMelodyKind && kind <= 6)
            m_rows.push_back({id, 0});
    }
    Autoselect();
}

void CRynImportSectionPage::SetImportOptions(const MidiImportOptions& options)
{
    m_options = options;
    Import();
    if (HasWindow()) {
        ShowRows();
        ShowSection();
    }
    UpdateChordPage();
}

std::string CRynImportSectionPage::GetImportLog()
{
    CRynSection scratch(m_refex.get(), m_undo.get());
    CRynMidiImporter importer;
    importer.SetSources(m_sources, m_division, m_endTick);
    importer.SetLogging(true, uint16_t(GeneralItem(kItemNoteNames, 4256)), GeneralItem(kItemOctave, 0) != 0,
                        &InstrumentNames());
    std::string text, copyright, error;
    MidiImportOptions options = m_options;
    importer.ImportIntoSection(scratch, text, copyright, options, error);
    const std::string log = importer.GetLog() != nullptr ? *importer.GetLog() : std::string();
    importer.ClearLogging();
    return log;
}

void CRynImportSectionPage::Autoselect()
{
    if (!m_section)
        return;
    std::vector<RynImportDestination> destinations;
    for (const RynLayoutTrack& track : m_layoutTracks) {
        const int32_t kind = RynTrackKind(uint16_t(track.key));
        if (kind == kRhythmKind || (kind >= kMelodyKind && kind <= 6))
            destinations.push_back({track.key, track.middlePitch});
    }
    const std::vector<uint32_t> values = RynAutoselectDestinations(*m_section, destinations);
    for (Row& row : m_rows) {
        const int track = m_section->FindTrack(row.source);
        row.destination = track != KEP_NONE && size_t(track) < values.size() ? values[size_t(track)] : 0;
    }
    ++m_revision;
}

void CRynImportSectionPage::ShowRows()
{
    auto* table = qobject_cast<QTableWidget*>(GetDlgItem(kRows));
    if (table == nullptr)
        return;
    table->clear();
    table->setColumnCount(2);
    table->setHorizontalHeaderLabels({QStringLiteral("Midi File Track"), QStringLiteral("Song Track")});
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->verticalHeader()->hide();
    table->setRowCount(int(m_rows.size()));
    for (size_t r = 0; r < m_rows.size(); ++r) {
        const int track = m_section->FindTrack(m_rows[r].source);
        const RynPartRecord* part = track != KEP_NONE ? m_section->GetParts().GetAt(track) : nullptr;
        auto* name = new QTableWidgetItem(Text(part != nullptr ? part->name : std::string()));
        name->setFlags(Qt::ItemIsEnabled);
        table->setItem(int(r), 0, name);
        auto* combo = new QComboBox(table);
        combo->addItem(QStringLiteral("(none)"), QVariant::fromValue(0u));
        for (const RynLayoutTrack& entry : m_layoutTracks) {
            // A melody may also go to a Rhythm track: its chords and rhythm are extracted.
            const int32_t kind = RynTrackKind(uint16_t(entry.key));
            const int32_t sourceKind = RynTrackKind(m_rows[r].source);
            if (kind == sourceKind || (kind == kRhythmKind && sourceKind == kMelodyKind))
                combo->addItem(Text(entry.name), QVariant::fromValue(entry.key));
        }
        combo->setCurrentIndex(std::max(0, combo->findData(QVariant::fromValue(m_rows[r].destination))));
        QObject::connect(combo, &QComboBox::currentIndexChanged, this, [this, r, combo](int) {
            SetDestination(int(r), combo->currentData().toUInt());
        });
        table->setCellWidget(int(r), 1, combo);
    }
    RynSetWidgetText(GetDlgItem(kInfo), m_error.empty()
            ? std::to_string(m_section->GetBarCount()) + " bars, " + std::to_string(m_rows.size()) + " tracks"
            : m_error);
    RynSetWidgetText(GetDlgItem(kComments), m_comments);
    RynSetWidgetText(GetDlgItem(kCopyright), m_copyright);
}

void CRynImportSectionPage::SetDestination(int row, uint32_t key)
{
    if (row < 0 || row >= int(m_rows.size()) || m_rows[size_t(row)].destination == key)
        return;
    m_rows[size_t(row)].destination = key;
    ++m_revision;
    UpdateChordPage();
}

void CRynImportSectionPage::UpdateChordPage()
{
    bool rhythm = false;
    for (const Row& row : m_rows)
        rhythm = rhythm || RynTrackKind(uint16_t(row.destination)) == kRhythmKind;
    SendToSheet(kRynAskChordPage, rhythm ? 1 : 0);
}

int CRynImportSectionPage::GetRequest(CRynImportRequest& request) const
{
    request.settings = nullptr;
    request.options = nullptr;
    request.section = m_section.get();
    request.items.clear();
    request.destinations.clear();
    for (const Row& row : m_rows) {
        if (row.destination == 0)
            continue;
        request.items.push_back(row.source);
        request.destinations.push_back(row.destination);
    }
    return m_revision;
}

std::string CRynImportSectionPage::GetCreditText(int index) const
{
    return index == 0 ? m_comments : m_copyright;
}

bool CRynImportSectionPage::OnSetActive()
{
    const bool answer = CKepPropertyPage::OnSetActive();
    const int revision = m_revision;
    Rebuild();
    ShowRows();
    if (revision != m_revision || (m_grid != nullptr && !m_grid->HasSection()))
        ShowSection();
    UpdateChordPage();
    bool any = false;
    for (const Row& row : m_rows)
        any = any || row.destination != 0;
    if (GetSheet() != nullptr)
        KepPostMessage(GetSheet(), PSM_SETWIZBUTTONS, 0, PSWIZB_BACK | (any && m_error.empty() ? PSWIZB_NEXT : 0));
    return answer;
}

bool CRynImportSectionPage::OnKillActive()
{
    if (HasWindow()) {
        m_comments = RynWidgetText(GetDlgItem(kComments));
        m_copyright = RynWidgetText(GetDlgItem(kCopyright));
    }
    return CKepPropertyPage::OnKillActive();
}

bool CRynImportSectionPage::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    const bool has = m_section != nullptr && m_error.empty();
    const bool playing = m_pollTimer != 0;
    // A click on a cell, or Enter, auditions it.
    if (id == kGrid && (code == RYN_SCN_PLAYCELL || code == RYN_SCN_ENTER)) {
        if (m_grid != nullptr && has && !playing) {
            const RynCell cell = m_grid->GetCursor();
            m_player.AuditionCursor(*m_section, cell.track, cell.segment, cell.bar, code == RYN_SCN_ENTER);
        }
        return true;
    }
    switch (id) {
    case kAutoselect:
        if (has && !playing) {
            Autoselect();
            ShowRows();
            UpdateChordPage();
        }
        return true;
    case kMoveUp:
    case kMoveDown:
        if (has && !playing) {
            if (!MoveTrack(id == kMoveDown))
                QApplication::beep();
            ++m_revision;
        }
        return true;
    case kPlayAll:
    case kPlaySolo:
        if (has)
            Play(id == kPlaySolo);
        return true;
    case kStop:
        StopPlay();
        return true;
    case kGoToStart:
        if (m_grid != nullptr && has && !playing) {
            const RynCell cell = m_grid->GetCursor();
            m_grid->SetCursorCell(m_section->CellAtBar(cell.track, 0, false), false, false);
        }
        return true;
    case kLog:
        if (has && !playing)
            ShowLog();
        return true;
    case kOptions:
        if (has && !playing)
            EditOptions();
        return true;
    default:
        return CKepPropertyPage::OnCommand(id, code, lParam);
    }
}

bool CRynImportSectionPage::OnInitDialog()
{
    CKepPropertyPage::OnInitDialog();
    m_grid = new CRynSectionCtrl(this);
    m_grid->CreateFromItem(0, this, kGrid);
    if (QWidget* status = GetDlgItem(kStatus)) {
        m_statusRect = status->geometry();
        delete status;
    }
    AddToolTips({kGoToStart, kPlayAll, kPlaySolo, kStop, kOptions, kMoveUp, kMoveDown, kAutoselect});
    for (const int id : {kPlayAll, kPlaySolo})
        if (auto* button = qobject_cast<QPushButton*>(GetDlgItem(id)))
            button->setCheckable(true);
    return true;
}

void CRynImportSectionPage::ShowSection()
{
    auto* progress = qobject_cast<QProgressBar*>(GetDlgItem(kProgress));
    const bool has = m_section != nullptr && m_error.empty();
    if (progress != nullptr)
        progress->setVisible(!has);
    if (m_grid != nullptr) {
        if (has) {
            const std::vector<uint16_t> colours(size_t(m_section->GetTrackCount()), kSourceColour);
            const std::vector<uint16_t> shades(size_t(m_section->GetTrackCount()), kSourceShade);
            m_grid->SetSection(m_section.get(), colours, shades, false, 7, 250, true);
        } else {
            m_grid->ClearSection();
        }
    }
    UpdateControls();
    update();
}

void CRynImportSectionPage::UpdateControls()
{
    if (!HasWindow())
        return;
    const bool has = m_section != nullptr && m_error.empty() && m_section->GetTrackCount() > 0;
    const bool playing = m_pollTimer != 0;
    const auto set = [this](int id, bool enabled, bool pressed) {
        if (auto* button = qobject_cast<QPushButton*>(GetDlgItem(id))) {
            button->setEnabled(enabled);
            button->setChecked(pressed);
        }
    };
    set(kGoToStart, has && !playing, false);
    set(kPlayAll, has && !(playing && m_solo), has && playing && !m_solo);
    set(kPlaySolo, has && !(playing && !m_solo), has && playing && m_solo);
    set(kStop, has && playing, false);
    for (const int id : {kLog, kOptions, kMoveUp, kMoveDown, kAutoselect})
        set(id, has && !playing, false);
    if (QWidget* rows = GetDlgItem(kRows))
        rows->setEnabled(has && !playing);
}

void CRynImportSectionPage::Play(bool solo)
{
    if (m_pollTimer != 0) {
        // The running button stops its playback; the other one is off meanwhile.
        StopPlay();
        return;
    }
    std::vector<uint16_t> tracks;
    const RynCell cell = m_grid != nullptr ? m_grid->GetCursor() : RynCell();
    if (solo) {
        if (cell.track < 0 || cell.track >= m_section->GetTrackCount())
            return;
        tracks.push_back(m_section->GetTrackId(cell.track));
    }
    if (!m_player.Play(*m_section, tracks, cell.bar < 0 ? 0 : cell.bar))
        return;
    m_solo = solo;
    m_pollTimer = startTimer(100);
    if (m_grid != nullptr)
        m_grid->Refresh(false, true, 1, uint16_t(solo ? 0x100 | cell.track : 0));
    UpdateControls();
}

void CRynImportSectionPage::StopPlay()
{
    m_player.Stop();
    if (m_pollTimer != 0) {
        killTimer(m_pollTimer);
        m_pollTimer = 0;
        if (m_grid != nullptr)
            m_grid->Refresh(false, true, 0, 0);
    }
    m_solo = false;
    UpdateControls();
}

void CRynImportSectionPage::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_pollTimer) {
        CKepPropertyPage::timerEvent(event);
        return;
    }
    if (!m_player.IsPlaying())
        StopPlay();
}

bool CRynImportSectionPage::MoveTrack(bool down)
{
    if (m_grid == nullptr || !m_section)
        return false;
    const RynCell cursor = m_grid->GetCursor();
    const int count = m_section->GetTrackCount();
    const int from = cursor.track;
    const int to = down ? from + 1 : from - 1;
    if (from < 0 || from >= count || to < 0 || to >= count)
        return false;
    CRynSongParts parts;
    for (int i = 0; i < m_section->GetParts().GetCount(); ++i)
        parts.Add(*m_section->GetParts().GetAt(i));
    parts.Move(from, to);
    const RynSectionDescriptor descriptor = m_section->GetDescriptor();
    RynSectionSetup setup;
    setup.parts = &parts;
    setup.descriptor = &descriptor;
    setup.resolution = m_section->GetTicksPerQuarter();
    setup.timingStep = m_section->GetTimingStep();
    setup.meter = m_section->GetMeter();
    setup.key = m_section->GetKey();
    setup.tempo = m_section->GetTempo();
    setup.volume = m_section->GetVolume();
    m_section->ApplySongSettings(setup);
    // The rows follow their tracks.
    std::vector<Row> rows;
    for (int t = 0; t < m_section->GetTrackCount(); ++t)
        for (const Row& row : m_rows)
            if (row.source == m_section->GetTrackId(t))
                rows.push_back(row);
    m_rows = rows;
    ShowRows();
    ShowSection();
    if (m_grid != nullptr)
        m_grid->SetCursorCell(m_section->CellAtBar(to, std::max(0, cursor.bar), false), false, false);
    return true;
}

void CRynImportSectionPage::ShowLog()
{
    CKepDocHost* host = KepGetDocHost();
    if (host != nullptr)
        host->BeginWaitCursor();
    const std::string log = GetImportLog();
    if (host != nullptr)
        host->EndWaitCursor();
    const auto* heading = reinterpret_cast<const std::string*>(SendToSheet(kRynAskSourceName, 0));
    CKepTextLogDlg dialog(GetSheet() != nullptr ? static_cast<QWidget*>(GetSheet()) : this);
    dialog.SetContent(KepLoadString(kMsgLogCaption).c_str(), " " + (heading != nullptr ? *heading : std::string()), log,
                      QFontDatabase::systemFont(QFontDatabase::FixedFont), ElementColour(kLogText, Qt::black),
                      ElementColour(kLogBack, Qt::white), 92, 35);
    dialog.DoModal();
}

void CRynImportSectionPage::EditOptions()
{
    CRynImportOptionsDlg dialog(&m_options, this);
    if (dialog.DoModal() != IDOK)
        return;
    SetImportOptions(dialog.GetImportOptions());
    OnSetActive();
}

void CRynImportSectionPage::paintEvent(QPaintEvent* event)
{
    CKepPropertyPage::paintEvent(event);
    if (m_statusRect.isEmpty())
        return;
    QPainter painter(this);
    const QRect frame = m_statusRect.adjusted(-1, -1, 1, 1);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
    if (m_section != nullptr && m_error.empty()) {
        painter.setPen(RynElementColor(kTextColour, palette().color(QPalette::WindowText)));
        painter.drawText(m_statusRect, Qt::AlignCenter,
                         QString::fromStdString(Cp1252ToUtf8(VrxFormatText(KepLoadString(kIgnoredFormat), {m_ignored}))));
    }
}

LRESULT CRynImportSectionPage::OnWizardBack()
{
    StopPlay();
    return CKepPropertyPage::OnWizardBack();
}

void CRynImportSectionPage::OnCancel()
{
    StopPlay();
    CKepPropertyPage::OnCancel();
}

LRESULT CRynImportSectionPage::OnWizardNext()
{
    if (!m_error.empty())
        return -1;
    CRynImportRequest request;
    GetRequest(request);
    // A song needs at least one track to hold the music.
    if (request.items.empty()) {
        RynAsk(kMsgNoDestination, {}, kKepMbOk | kKepMbIconInformation);
        return -1;
    }
    StopPlay();
    return 0;
}
