#include "music/songdialogs/RynImportSectionPage.h"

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

#include <QComboBox>
#include <QHeaderView>
#include <QTableWidget>

namespace {

constexpr int32_t kRhythmKind = 2;
constexpr int32_t kMelodyKind = 4;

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
    ++m_revision;
    if (!m_layout)
        m_layout = RynMakeSongSettings(reinterpret_cast<const KepSettingsClass*>(SendToSheet(kRynAskSettingsClass, 0)));
    m_layoutTracks = m_layout ? RynLayoutTracks(*m_layout) : std::vector<RynLayoutTrack>();
    m_section = std::make_unique<CRynSection>(m_refex.get(), m_undo.get());
    m_rows.clear();
    m_error.clear();
    CRynMidiImporter importer;
    importer.SetSources(selection.sources, selection.division, selection.endTick);
    MidiImportOptions options;
    InitMidiImportOptions(options);
    if (importer.ImportIntoSection(*m_section, m_comments, m_copyright, options, m_error) < 0) {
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
    Rebuild();
    ShowRows();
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
    if (id == kAutoselect) {
        Autoselect();
        ShowRows();
        UpdateChordPage();
        return true;
    }
    return CKepPropertyPage::OnCommand(id, code, lParam);
}

LRESULT CRynImportSectionPage::OnWizardNext()
{
    CRynImportRequest request;
    GetRequest(request);
    // A song needs at least one track to hold the music.
    return request.items.empty() || !m_error.empty() ? -1 : 0;
}
