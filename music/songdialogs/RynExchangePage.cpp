#include "music/songdialogs/RynExchangePage.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/document/KepDocHost.h"
#include "music/events/RynPartRecord.h"
#include "music/events/RynSongParts.h"
#include "music/exchange/RynImportRequest.h"
#include "music/song/RynSongSettings.h"
#include "music/songdialogs/RynImportSheet.h"
#include "music/songdialogs/RynTrackKeys.h"
#include "music/songdialogs/SongDialogText.h"
#include "platform/core/Cp1252.h"

#include <QComboBox>
#include <QHeaderView>
#include <QTableWidget>

#include <algorithm>

namespace {

constexpr uint16_t kFileId = 2226;
constexpr int kOriginalNames = 10475;
constexpr int kMsgNothingMoves = 10476;
constexpr int32_t kRhythmKind = 2;

// The destination list a kind chooses from: rhythms and melodies share one.
int ListOf(int32_t kind)
{
    return kind == 2 || kind == 4 ? 4 : kind;
}

QString Text(const std::string& text)
{
    return QString::fromStdString(Cp1252ToUtf8(text));
}

} // namespace

CRynExchangePage::CRynExchangePage()
    : CKepPropertyPage(kDialogId, 0)
{
}

void CRynExchangePage::BuildRows()
{
    CVrxTraceScope trace(kFileId, 1);
    m_rows.clear();
    // The destinations of every list, from the song's fixed track layout.
    std::vector<std::pair<uint32_t, std::string>> layout;
    for (const RynLayoutTrack& entry : RynLayoutTracks(*m_settings)) {
        const int32_t kind = RynTrackKind(uint16_t(entry.key));
        if (kind < 2 || kind > 6)
            continue;
        const RynPartRecord* part = m_settings->GetParts().Lookup(uint16_t(entry.key));
        layout.emplace_back(part != nullptr ? RynTrackKey(*part) : entry.key, part != nullptr ? part->name : entry.name);
    }
    const CRynSongParts& parts = m_settings->GetParts();
    for (int i = 0; i < parts.GetCount(); ++i) {
        const RynPartRecord& part = *parts.GetAt(i);
        const int32_t kind = RynTrackKind(part.trackId);
        if (kind == 0 || kind == 1)
            continue; // the control and chord tracks have no key
        if (kind > 6) {
            AssertFail(286);
            continue;
        }
        Row row;
        row.key = RynTrackKey(part);
        row.name = part.name;
        row.destination = row.key;
        // A track outside the layout can still keep its own content.
        const bool inLayout = std::any_of(layout.begin(), layout.end(),
                                          [&row](const auto& entry) { return entry.first == row.key; });
        if (!inLayout) {
            row.choices.push_back(row.key);
            row.choiceNames.push_back(part.name);
        }
        for (const auto& [key, name] : layout) {
            if (ListOf(RynTrackKind(uint16_t(key))) == ListOf(kind)) {
                row.choices.push_back(key);
                row.choiceNames.push_back(name);
            }
        }
        m_rows.push_back(row);
    }
}

bool CRynExchangePage::OnInitDialog()
{
    CKepPropertyPage::OnInitDialog();
    if (m_settings == nullptr) {
        AssertFail(406);
        return true;
    }
    m_changes = 1;
    BuildRows();
    UpdateOriginalContent();
    ShowRows();
    return true;
}

void CRynExchangePage::UpdateOriginalContent()
{
    for (Row& row : m_rows) {
        const bool free = std::none_of(m_rows.begin(), m_rows.end(),
                                       [&row](const Row& other) { return (other.destination & 0xFFFF) == (row.key & 0xFFFF); });
        if (free) {
            if (row.original == 0)
                row.original = kClear;
            row.originalEnabled = true;
        } else {
            row.original = 0;
            row.originalEnabled = false;
        }
    }
}

void CRynExchangePage::UpdateChordPage()
{
    bool rhythm = false;
    for (const Row& row : m_rows)
        rhythm = rhythm
            || (RynTrackKind(uint16_t(row.key)) != kRhythmKind && RynTrackKind(uint16_t(row.destination)) == kRhythmKind);
    SendToSheet(kRynAskExchangeChordPage, rhythm ? 1 : 0);
}

bool CRynExchangePage::SetDestination(int row, uint32_t key)
{
    if (row < 0 || row >= int(m_rows.size()))
        return false;
    Row& r = m_rows[size_t(row)];
    if (std::find(r.choices.begin(), r.choices.end(), key) == r.choices.end())
        return false;
    if (r.destination != key) {
        r.destination = key;
        ++m_changes;
        UpdateChordPage();
        UpdateOriginalContent();
        ShowOriginals();
    }
    return true;
}

bool CRynExchangePage::SetOriginal(int row, int value)
{
    if (row < 0 || row >= int(m_rows.size()) || !m_rows[size_t(row)].originalEnabled || value < kPreserve
        || value > kRemove)
        return false;
    if (m_rows[size_t(row)].original != value) {
        m_rows[size_t(row)].original = value;
        ++m_changes;
    }
    return true;
}

int CRynExchangePage::GetSetup(CRynImportRequest& setup) const
{
    setup.settings = m_settings;
    setup.options = nullptr;
    setup.section = nullptr;
    setup.items.clear();
    setup.destinations.clear();
    for (const Row& row : m_rows) {
        setup.items.push_back(row.key);
        setup.destinations.push_back(row.destination);
        if (row.original == kPreserve) {
            setup.items.push_back(row.key);
            setup.destinations.push_back(row.key);
        } else if (row.original == kClear) {
            setup.items.push_back(0);
            setup.destinations.push_back(row.key);
        }
    }
    return m_changes;
}

LRESULT CRynExchangePage::OnWizardNext()
{
    const bool moves = std::any_of(m_rows.begin(), m_rows.end(),
                                   [](const Row& row) { return (row.destination & 0xFFFF) != (row.key & 0xFFFF); });
    if (!moves) {
        RynAsk(kMsgNothingMoves, {}, kKepMbOk | kKepMbIconInformation);
        return -1;
    }
    return CKepPropertyPage::OnWizardNext();
}

void CRynExchangePage::ShowRows()
{
    auto* table = qobject_cast<QTableWidget*>(GetDlgItem(kRows));
    if (table == nullptr)
        return;
    m_showing = true;
    table->clear();
    table->setColumnCount(3);
    table->setHorizontalHeaderLabels(
        {QStringLiteral("Source"), QStringLiteral("Destination"), QStringLiteral("Original Content")});
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->verticalHeader()->hide();
    table->setRowCount(int(m_rows.size()));
    for (size_t r = 0; r < m_rows.size(); ++r) {
        auto* name = new QTableWidgetItem(Text(m_rows[r].name));
        name->setFlags(Qt::ItemIsEnabled);
        table->setItem(int(r), 0, name);
        auto* destination = new QComboBox(table);
        for (size_t c = 0; c < m_rows[r].choices.size(); ++c)
            destination->addItem(Text(m_rows[r].choiceNames[c]), QVariant::fromValue(m_rows[r].choices[c]));
        destination->setCurrentIndex(destination->findData(QVariant::fromValue(m_rows[r].destination)));
        QObject::connect(destination, &QComboBox::currentIndexChanged, this, [this, r, destination](int) {
            if (!m_showing)
                SetDestination(int(r), destination->currentData().toUInt());
        });
        table->setCellWidget(int(r), 1, destination);
        auto* original = new QComboBox(table);
        const std::string names = RynDialogText(kOriginalNames);
        for (int v = kPreserve; v <= kRemove; ++v)
            original->addItem(Text(RynTextField(names, v - 1)), v);
        QObject::connect(original, &QComboBox::currentIndexChanged, this, [this, r, original](int) {
            if (!m_showing)
                SetOriginal(int(r), original->currentData().toInt());
        });
        table->setCellWidget(int(r), 2, original);
    }
    m_showing = false;
    ShowOriginals();
}

// Shows each row's destination and original content as the page holds them.
void CRynExchangePage::ShowOriginals()
{
    auto* table = qobject_cast<QTableWidget*>(GetDlgItem(kRows));
    if (table == nullptr)
        return;
    m_showing = true;
    for (size_t r = 0; r < m_rows.size() && int(r) < table->rowCount(); ++r) {
        if (auto* destination = qobject_cast<QComboBox*>(table->cellWidget(int(r), 1)))
            destination->setCurrentIndex(destination->findData(QVariant::fromValue(m_rows[r].destination)));
        auto* original = qobject_cast<QComboBox*>(table->cellWidget(int(r), 2));
        if (original == nullptr)
            continue;
        original->setEnabled(m_rows[r].originalEnabled);
        original->setCurrentIndex(m_rows[r].original == 0 ? -1 : original->findData(m_rows[r].original));
    }
    m_showing = false;
}
