#include "music/songdialogs/RynImportMidiPage.h"

#include "framework/document/KepDocHost.h"
#include "framework/windows/KepPropertySheet.h"
#include "music/exchange/MidiSourceTracks.h"
#include "music/exchange/RynMidiFile.h"
#include "music/songdialogs/SongDialogText.h"
#include "platform/core/Cp1252.h"
#include "platform/resources/KepResources.h"
#include "platform/shell/DiskFile.h"
#include "platform/ui/KepDispatch.h"

#include <QListWidget>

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

CRynImportMidiPage::~CRynImportMidiPage() = default;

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
    ShowSources();
    return true;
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
