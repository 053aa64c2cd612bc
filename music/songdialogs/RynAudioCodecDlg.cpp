/*
 * Lets the user narrow an audio format in three steps: driver, format type, then one format of
 * that type. Setup turns the caller's choice into a driver id, a format tag and a format index,
 * and the lists are filled from these when the dialog opens. A change higher up flows down: a new
 * driver refills the types, and a new type picks a format and refills the qualities. GetChoice
 * turns the three members back into a choice, so Setup must have run with a codec first.
 */
#include "music/songdialogs/RynAudioCodecDlg.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "platform/core/Cp1252.h"
#include "platform/ui/UiDefs.h"

#include <QComboBox>
#include <QListWidget>

#include <climits>

namespace {

constexpr uint16_t kFileId = 2331;

// The codec texts are Windows-1252 while QString::fromStdString reads UTF-8, so without the
// conversion accented letters would come out wrong.
QString Text(const std::string& text)
{
    CVrxTraceScope trace(kFileId, 7);
    return QString::fromStdString(Cp1252ToUtf8(text));
}

// Each row carries the item's number as its data, which the change handlers read back instead of
// the row position. When no item matches, no row is picked here and the combo keeps its own
// default.
void FillCombo(QComboBox* combo, const std::vector<RynCodecItem>& items, uint32_t selected)
{
    CVrxTraceScope trace(kFileId, 8);
    combo->clear();
    for (const RynCodecItem& item : items) {
        combo->addItem(Text(item.text), QVariant::fromValue(item.data));
        if (item.data == selected)
            combo->setCurrentIndex(combo->count() - 1);
    }
}

} // namespace

CRynAudioCodecDlg::CRynAudioCodecDlg(QWidget* parent)
    : CKepDialog(kDialogId, parent)
{
}

// The codec is kept as a bare pointer, so it must outlive the dialog. A null codec or an unknown
// driver name returns early and leaves the remaining members as they were. INT_MIN is the lookups'
// answer for "not found", as opposed to index 0, which is a real entry.
void CRynAudioCodecDlg::Setup(const CRynAudioCodec* codec, const RynCodecChoice& choice)
{
    CVrxTraceScope trace(kFileId, 1);
    m_codec = codec;
    if (codec == nullptr)
        return;
    const int driver = codec->FindDriverByName(choice.name);
    if (driver == INT_MIN) {
        AssertFail(106);
        return;
    }
    m_driverId = codec->GetEntry(driver).driverId;
    m_formatTag = choice.formatTag;
    m_formatIndex = codec->FindFormat(m_driverId, m_formatTag, choice.samplesPerSecond, choice.averageBytesPerSecond,
                                      choice.channels);
    if (m_formatIndex == INT_MIN) {
        AssertFail(111);
        m_formatIndex = 0;
    }
}

// On either failure the caller's choice stays untouched. The rate, bytes per second and channels
// are read from the format at the current index, not from the figures given to Setup.
void CRynAudioCodecDlg::GetChoice(RynCodecChoice& choice) const
{
    CVrxTraceScope trace(kFileId, 2);
    if (m_codec == nullptr) {
        AssertFail(130);
        return;
    }
    const int driver = m_codec->FindDriver(m_driverId);
    if (driver == INT_MIN) {
        AssertFail(132);
        return;
    }
    const RynCodecFormat& format = m_codec->GetFormat(m_formatIndex);
    choice.name = m_codec->GetEntry(driver).name;
    choice.formatTag = m_formatTag;
    choice.samplesPerSecond = format.samplesPerSecond;
    choice.averageBytesPerSecond = format.averageBytesPerSecond;
    choice.channels = format.channels;
}

bool CRynAudioCodecDlg::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 3);
    CKepDialog::OnInitDialog();
    if (m_codec == nullptr) {
        AssertFail(166);
        return true;
    }
    if (auto* codecs = qobject_cast<QComboBox*>(GetDlgItem(kCodec)))
        FillCombo(codecs, m_codec->DriverItems(), uint32_t(m_driverId));
    FillTypes();
    FillQualities();
    return true;
}

void CRynAudioCodecDlg::FillTypes()
{
    CVrxTraceScope trace(kFileId, 9);
    if (auto* types = qobject_cast<QComboBox*>(GetDlgItem(kType)))
        FillCombo(types, m_codec->TypeItems(m_driverId), m_formatTag);
}

void CRynAudioCodecDlg::FillQualities()
{
    CVrxTraceScope trace(kFileId, 10);
    auto* list = qobject_cast<QListWidget*>(GetDlgItem(kQuality));
    if (list == nullptr)
        return;
    // Clearing and reselecting would otherwise send selection signals, which could reach
    // OnQualityChanged while the list is half filled.
    const QSignalBlocker quiet(list);
    list->clear();
    for (const RynCodecItem& item : m_codec->FormatItems(m_driverId, m_formatTag)) {
        auto* row = new QListWidgetItem(Text(item.text), list);
        row->setData(Qt::UserRole, QVariant::fromValue(item.data));
        if (int(item.data) == m_formatIndex)
            list->setCurrentItem(row);
    }
}

bool CRynAudioCodecDlg::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 11);
    if (id == kCodec && code == CBN_SELCHANGE) {
        OnCodecChanged();
        return true;
    }
    if (id == kType && code == CBN_SELCHANGE) {
        OnTypeChanged();
        return true;
    }
    if (id == kQuality && code == LBN_SELCHANGE) {
        OnQualityChanged();
        return true;
    }
    return CKepDialog::OnCommand(id, code, lParam);
}

void CRynAudioCodecDlg::OnCodecChanged()
{
    CVrxTraceScope trace(kFileId, 4);
    const auto* codecs = qobject_cast<QComboBox*>(GetDlgItem(kCodec));
    const int driverId = codecs != nullptr ? codecs->currentData().toInt() : 0;
    // An empty combo or a row without data converts to 0, so 0 stands for no driver here.
    if (driverId == 0) {
        AssertFail(194);
        return;
    }
    m_driverId = driverId;
    // The type is kept when the new driver also offers it; otherwise the driver's first type is
    // taken, or tag 0 when it has none.
    if (m_codec->FindType(m_driverId, m_formatTag) == INT_MIN) {
        const int type = m_codec->FindFirstType(m_driverId);
        m_formatTag = type == INT_MIN ? 0 : m_codec->GetEntry(type).formatTag;
    }
    FillTypes();
    // Reads the tag back from the type combo, so FillTypes has to run first. It also chooses a
    // format that belongs to the new driver.
    OnTypeChanged();
}

void CRynAudioCodecDlg::OnTypeChanged()
{
    CVrxTraceScope trace(kFileId, 5);
    const auto* types = qobject_cast<QComboBox*>(GetDlgItem(kType));
    const uint32_t tag = types != nullptr ? types->currentData().toUInt() : 0;
    if (tag == 0) {
        AssertFail(220);
        return;
    }
    // The same rate, bytes per second and channels where the new type has them.
    const RynCodecFormat before = m_codec->GetFormat(m_formatIndex);
    m_formatTag = tag;
    int index = m_codec->FindFormat(m_driverId, tag, before.samplesPerSecond, before.averageBytesPerSecond,
                                    before.channels);
    // Without an exact match the first format of the type is used. For example, going from 44100
    // Hz stereo to a type that only has mono formats lands on that type's first one.
    if (index == INT_MIN)
        index = m_codec->FindFirstFormat(m_driverId, tag);
    m_formatIndex = index == INT_MIN ? 0 : index;
    FillQualities();
}

void CRynAudioCodecDlg::OnQualityChanged()
{
    CVrxTraceScope trace(kFileId, 6);
    const auto* list = qobject_cast<QListWidget*>(GetDlgItem(kQuality));
    const QListWidgetItem* row = list != nullptr ? list->currentItem() : nullptr;
    if (row == nullptr) {
        AssertFail(243);
        return;
    }
    m_formatIndex = row->data(Qt::UserRole).toInt();
}
