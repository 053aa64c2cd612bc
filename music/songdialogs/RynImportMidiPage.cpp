#include "music/songdialogs/RynImportMidiPage.h"

#include "framework/app/KepApp.h"
#include "framework/document/KepDocHost.h"
#include "framework/foundation/KepMidiKinds.h"
#include "framework/foundation/KepMidiStream.h"
#include "framework/windows/KepPropertySheet.h"
#include "music/exchange/MidiSourceTracks.h"
#include "music/exchange/RynMidiFile.h"
#include "music/events/RynSongParts.h"
#include "music/song/RynSongSettings.h"
#include "music/songdialogs/RynImportSheet.h"
#include "music/songdialogs/RynSongSettingsOf.h"
#include "music/songdialogs/SongDialogText.h"
#include "platform/core/Cp1252.h"
#include "platform/resources/KepResources.h"
#include "platform/shell/DiskFile.h"
#include "platform/ui/KepDispatch.h"

#include <QListWidget>
#include <QPushButton>
#include <QTimerEvent>

#include <algorithm>

namespace {
constexpr int kChunkLabel = 10319;
constexpr int kChannelLabel = 10338;
constexpr int kCommonLabel = 10341;
constexpr int kItemChannelsFromOne = 209;

MidiSourceLabels Labels()
{
    MidiSourceLabels labels;
    labels.chunkFormat = KepLoadString(kChunkLabel);
    labels.channelFormat = KepLoadString(kChannelLabel);
    labels.common = KepLoadString(kCommonLabel);
    if (CKepDocHost* host = KepGetDocHost())
        labels.channelsFromOne = host->GetGeneralItem(kItemChannelsFromOne, 1) != 0;
    return labels;
}
} // namespace

CRynImportMidiPage::CRynImportMidiPage()
    : CKepPropertyPage(kDialogId, 0)
{
}

CRynImportMidiPage::~CRynImportMidiPage()
{
    StopPlay();
}

bool CRynImportMidiPage::SetFilePath(const std::string& path)
{
    m_path = path;
    m_error.clear();
    m_sources.clear();
    m_chosen.clear();
    m_title.clear();
    ++m_revision;
    CDiskFile file;
    CRynMidiFile midi;
    if (!file.Open(path, CDiskFile::Mode::Read)) {
        m_error = "The file cannot be opened.";
    } else if (midi.Read(file, m_error)) {
        std::vector<CKepMidiTrack> tracks(size_t(std::max(1, midi.CountTrackChunks())));
        m_endTick = midi.ReadTracks(int(tracks.size()), tracks.data(), 4256, false, nullptr, nullptr);
        m_division = midi.GetDivision();
        if (m_endTick == KEP_NONE || m_division <= 0) {
            m_error = "The file holds events that cannot be read.";
        } else {
            BuildMidiSourceTracks(tracks, midi.GetFormat(), Labels(), m_sources);
            m_chosen.assign(m_sources.size(), true);
            if (GetSheet() != nullptr)
                Autoselect();
            m_title = FindMidiFileTitle(tracks);
            if (m_sources.empty())
                m_error = "The file holds no tracks.";
        }
    }
    if (m_error.empty() && !file.IsOpen())
        m_error = "The file cannot be opened.";
    if (!m_error.empty()) {
        m_sources.clear();
        m_chosen.clear();
        m_title.clear();
    }
    if (HasWindow())
        ShowSources();
    return m_error.empty();
}

int CRynImportMidiPage::GetSelection(RynSourceSelection& selection) const
{
    selection.sources.clear();
    for (size_t i = 0; i < m_sources.size(); ++i) {
        if (m_chosen[i])
            selection.sources.push_back(m_sources[i].get());
    }
    selection.division = m_division;
    selection.endTick = m_endTick;
    return m_revision;
}

bool CRynImportMidiPage::OnInitDialog()
{
    CKepPropertyPage::OnInitDialog();
    if (auto* list = qobject_cast<QListWidget*>(GetDlgItem(kSources))) {
        QObject::connect(list, &QListWidget::itemChanged, this, [this, list](QListWidgetItem* item) {
            const size_t row = size_t(list->row(item));
            if (row < m_chosen.size() && m_chosen[row] != (item->checkState() == Qt::Checked)) {
                m_chosen[row] = item->checkState() == Qt::Checked;
                ++m_revision;
                OnSetActive();
            }
        });
    }
    // The sheet names the song's layout only now: the first choice of tracks waits for it.
    if (m_error.empty() && !m_sources.empty())
        Autoselect();
    ShowSources();
    return true;
}

void CRynImportMidiPage::Autoselect()
{
    const auto* settingsClass = reinterpret_cast<const KepSettingsClass*>(SendToSheet(kRynAskSettingsClass, 0));
    int quota = 0;
    if (std::unique_ptr<CRynSongSettings> settings = RynMakeSongSettings(settingsClass)) {
        for (int i = 0; i < settings->GetLayoutCount(); ++i) {
            const int32_t kind = RynTrackKind(settings->GetLayoutEntry(i, nullptr));
            quota += kind == 4 || kind == 2 ? 1 : 0;
        }
    }
    const std::vector<bool> chosen = AutoselectMidiSources(m_sources, quota);
    if (chosen != m_chosen) {
        m_chosen = chosen;
        ++m_revision;
    }
    if (HasWindow())
        ShowSources();
}

void CRynImportMidiPage::SetAll(bool chosen)
{
    m_chosen.assign(m_sources.size(), chosen);
    ++m_revision;
    ShowSources();
    OnSetActive();
}

bool CRynImportMidiPage::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    switch (id) {
    case kSelectNone:
    case kSelectAll:
        if (m_playing == 0)
            SetAll(id == kSelectAll);
        return true;
    case kAutoselect:
        if (m_playing == 0) {
            Autoselect();
            OnSetActive();
        }
        return true;
    case kPlayAll:
    case kPlaySelected:
    case kPlaySolo:
        Play(id);
        return true;
    default:
        return CKepPropertyPage::OnCommand(id, code, lParam);
    }
}

void CRynImportMidiPage::Play(int button)
{
    if (m_playing != 0) {
        StopPlay();
        return;
    }
    CKepApp* app = KepGetApp();
    if (app == nullptr || !app->HasMidiOut(true))
        return;
    const auto* list = qobject_cast<QListWidget*>(GetDlgItem(kSources));
    // The controller set-up of the chosen channels goes first.
    CKepMidiTrack setup;
    std::vector<const CKepEventArray*> tracks{&setup};
    int32_t start = 0;
    bool first = true;
    for (size_t i = 0; i < m_sources.size(); ++i) {
        const bool common = m_sources[i]->channel == 128;
        const bool highlighted = list != nullptr && list->item(int(i)) != nullptr && list->item(int(i))->isSelected();
        const bool take = button == kPlayAll || common || (button == kPlaySelected ? m_chosen[i] : highlighted);
        if (!take)
            continue;
        tracks.push_back(&m_sources[i]->events);
        if (!common)
            setup.InsertSetup(0x4000, uint16_t(1u << m_sources[i]->channel), 0x3FFF, 0x3FFF, 128, false);
        // Selected and solo playback start just before the first note.
        for (int e = 0; button != kPlayAll && !common && e < m_sources[i]->events.GetCount(); ++e) {
            if (m_sources[i]->events.GetTypeAt(e) == KEP_MIDI_NOTE_ON) {
                const int32_t at = std::max(0, m_sources[i]->events.GetTime(e) - 1);
                start = first ? at : std::min(start, at);
                first = false;
                break;
            }
        }
    }
    if (tracks.size() < 2 || m_division <= 0)
        return;
    auto stream = std::make_unique<CKepMidiStream>();
    stream->Build(int(tracks.size()), tracks.data(), 1200, 0x3FFF, app->GetDefaultReverb(), m_division, start,
                  KEP_NONE, true, 1);
    if (!app->StartStream(stream.get(), nullptr, 0, true, 1))
        return;
    stream.release();
    m_playing = button;
    if (m_pollTimer == 0)
        m_pollTimer = startTimer(100);
    UpdateButtons();
}

void CRynImportMidiPage::StopPlay()
{
    if (m_playing != 0)
        if (CKepApp* app = KepGetApp())
            app->CancelStream();
    m_playing = 0;
    if (m_pollTimer != 0) {
        killTimer(m_pollTimer);
        m_pollTimer = 0;
    }
    UpdateButtons();
}

void CRynImportMidiPage::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_pollTimer) {
        CKepPropertyPage::timerEvent(event);
        return;
    }
    const CKepApp* app = KepGetApp();
    if (app == nullptr || !app->IsStreamActive(true)) {
        m_playing = 0;
        StopPlay();
    }
}

void CRynImportMidiPage::UpdateButtons()
{
    if (!HasWindow())
        return;
    const bool any = !m_sources.empty();
    for (const int id : {kSelectNone, kSelectAll, kAutoselect})
        if (QWidget* button = GetDlgItem(id))
            button->setEnabled(any && m_playing == 0);
    for (const int id : {kPlayAll, kPlaySelected, kPlaySolo}) {
        if (auto* button = qobject_cast<QPushButton*>(GetDlgItem(id))) {
            button->setCheckable(true);
            button->setChecked(m_playing == id);
            button->setEnabled(any && (m_playing == 0 || m_playing == id));
        }
    }
    if (QWidget* list = GetDlgItem(kSources))
        list->setEnabled(m_playing == 0);
}

void CRynImportMidiPage::OnCancel()
{
    StopPlay();
    CKepPropertyPage::OnCancel();
}

LRESULT CRynImportMidiPage::OnWizardNext()
{
    StopPlay();
    return CKepPropertyPage::OnWizardNext();
}

void CRynImportMidiPage::ShowSources()
{
    RynSetWidgetText(GetDlgItem(kPath), m_path);
    auto* list = qobject_cast<QListWidget*>(GetDlgItem(kSources));
    if (list == nullptr)
        return;
    const QSignalBlocker block(list);
    list->clear();
    for (size_t i = 0; i < m_sources.size(); ++i) {
        auto* item = new QListWidgetItem(QString::fromStdString(Cp1252ToUtf8(m_sources[i]->name)), list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(m_chosen[i] ? Qt::Checked : Qt::Unchecked);
    }
    UpdateButtons();
    RynSetWidgetText(GetDlgItem(kInfo), m_error.empty()
            ? std::to_string(m_sources.size()) + " sources, " + std::to_string(m_division) + " ticks per quarter note"
            : m_error);
}

bool CRynImportMidiPage::OnSetActive()
{
    const bool answer = CKepPropertyPage::OnSetActive();
    // Nothing to import: the wizard cannot go on.
    const bool any = std::find(m_chosen.begin(), m_chosen.end(), true) != m_chosen.end();
    if (GetSheet() != nullptr)
        KepPostMessage(GetSheet(), PSM_SETWIZBUTTONS, 0, any ? PSWIZB_NEXT : 0);
    return answer;
}
