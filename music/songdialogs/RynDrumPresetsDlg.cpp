/*
 * Offers the kits found among 128 slots of a kit map, lists the drums of the chosen one and hands
 * its pitches back with a merge flag. Setup must come before the dialog runs, because
 * initialisation refuses null maps, and both maps are held by pointer, so they must outlive the
 * dialog. Choosing a kit leads through OnCommand to ShowKit, which fills m_drums and the visible
 * list together. GetResult copies m_drums and m_merge and touches no control.
 */
#include "music/songdialogs/RynDrumPresetsDlg.h"

#include "common/VrxTrace.h"
#include "framework/controls/KepListBox.h"
#include "music/songdialogs/RynDialogItems.h"
#include "music/songdialogs/SongDialogText.h"
#include "music/songedits/PartRangeRules.h"
#include "music/tracks/RynMidiTextMap.h"
#include "platform/core/Cp1252.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/UiDefs.h"
#include "platform/ui/VrxApp.h"
#include "common/VrxTraceScope.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QListWidget>

namespace {
constexpr uint16_t kFileId = 2119;
}  // namespace

namespace {
constexpr uint16_t kCheckNoMaps = 240;
constexpr int kDrumFormat = 10361;
} // namespace

CRynDrumPresetsDlg::CRynDrumPresetsDlg(QWidget* parent)
    : CKepDialog(8528, parent)
    , m_text(KepGetSysColor(COLOR_WINDOWTEXT))
    , m_back(KepGetSysColor(COLOR_WINDOW))
{
}

void CRynDrumPresetsDlg::Setup(const CRynMidiTextMap* names, const CRynMidiTextMap* kits, KepColor text,
                               KepColor back)
{
    CVrxTraceScope trace(kFileId, 1);
    m_names = names;
    m_kits = kits;
    m_text = text;
    m_back = back;
}

void CRynDrumPresetsDlg::GetResult(std::vector<uint8_t>& drums, bool& merge) const
{
    CVrxTraceScope trace(kFileId, 5);
    drums = m_drums;
    merge = m_merge;
}

bool CRynDrumPresetsDlg::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 2);
    if (m_names == nullptr || m_kits == nullptr) {
        AssertFail(kCheckNoMaps);
        return false;
    }
    CKepDialog::OnInitDialog();
    auto* kits = qobject_cast<QComboBox*>(GetDlgItem(kKits));
    if (kits != nullptr) {
        for (int k = 0; k < 128; ++k) {
            std::string name;
            std::vector<uint8_t> pitches;
            // Slots that do not read as a kit get no row, so the row index and the kit number can
            // differ and the number travels as item data. With kits in slots 0 and 5, row 1
            // carries 5.
            if (RynReadDrumKit(m_kits->GetNameOrEmpty(k), name, pitches))
                kits->addItem(QString::fromStdString(Cp1252ToUtf8(" " + name)), k);
        }
        kits->setFont(VrxGetAppFont(false, true));
    }
    // The kit's drums, in the part's colours, only to be read.
    auto* drums = new CKepListBox(this);
    if (RynReplaceItem(drums, this, kDrums)) {
        drums->SetColors(m_text, m_back);
        drums->SetReadOnly(true);
        drums->setSelectionMode(QAbstractItemView::NoSelection);
    } else {
        delete drums;
    }
    if (auto* merge = qobject_cast<QAbstractButton*>(GetDlgItem(kMerge)))
        merge->setChecked(m_merge);
    if (kits != nullptr && kits->count() > 0) {
        // The first row is chosen with signals held back, so ShowKit is called directly to fill
        // m_drums and the list.
        const QSignalBlocker blocker(kits);
        kits->setCurrentIndex(0);
        ShowKit(kits->itemData(0).toInt());
    } else {
        if (kits != nullptr)
            kits->setCurrentIndex(-1);
        // With no kit to take, OK is greyed; OnCommand enables it again once a row is chosen.
        if (QWidget* ok = GetDlgItem(IDOK))
            ok->setEnabled(false);
    }
    return true;
}

void CRynDrumPresetsDlg::ShowKit(int kit)
{
    CVrxTraceScope trace(kFileId, 3);
    std::string name;
    // m_drums is filled before the list control is looked up, so the result holds the kit even on
    // a form without that list.
    RynReadDrumKit(m_kits->GetNameOrEmpty(kit), name, m_drums);
    auto* drums = qobject_cast<QListWidget*>(GetDlgItem(kDrums));
    if (drums == nullptr)
        return;
    drums->clear();
    for (uint8_t pitch : m_drums) {
        std::string text;
        if (const std::string* drum = m_names->GetName(pitch)) {
            text = *drum;
        } else {
            char number[48];
            // A drum without a name reads by its pitch number; the text is cut off if it outgrows
            // the buffer.
            std::snprintf(number, sizeof number, RynDialogText(kDrumFormat).c_str(), int(pitch));
            text = number;
        }
        drums->addItem(QString::fromStdString(Cp1252ToUtf8(" " + text)));
    }
}

bool CRynDrumPresetsDlg::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 4);
    if (id == kKits && code == CBN_SELCHANGE) {
        if (auto* kits = qobject_cast<QComboBox*>(GetDlgItem(kKits)); kits != nullptr && kits->currentIndex() >= 0) {
            ShowKit(kits->currentData().toInt());
            if (QWidget* ok = GetDlgItem(IDOK))
                ok->setEnabled(true);
        }
        return true;
    }
    if (id == kMerge && code == BN_CLICKED) {
        // The flag follows the box at each click, so GetResult can be called after the dialog has
        // closed.
        if (auto* merge = qobject_cast<QAbstractButton*>(GetDlgItem(kMerge)))
            m_merge = merge->isChecked();
        return true;
    }
    return CKepDialog::OnCommand(id, code, lParam);
}
