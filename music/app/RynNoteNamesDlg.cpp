#include "music/app/RynNoteNamesDlg.h"

#include "common/VrxFormat.h"
#include "common/VrxTraceScope.h"
#include "framework/drawing/KepThemeXP.h"
#include "framework/settings/KepItemSettings.h"
#include "music/basics/NoteArithmetic.h"
#include "music/basics/NoteNames.h"
#include "music/basics/NoteSpelling.h"
#include "platform/core/Cp1252.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/resources/KepResources.h"

#include <QComboBox>


namespace {
constexpr uint16_t kFileId = 2139;
constexpr int kDialogId = 8453;
constexpr uint16_t kItemFirstNote = 201;
constexpr uint16_t kItemAccidentals = 202;
constexpr uint16_t kItemNamingStyle = 203;
constexpr uint16_t kItemMiddleC = 212;
constexpr int kNoteCombo = 11300;
constexpr int kToLabel = 11301;
constexpr int kMiddleCCombo = 11801;
constexpr int kDegreeGroup = 11882;
constexpr int kStrict = 11797;
constexpr int kSingleSymbol = 11798;
constexpr int kSimplified = 11799;
constexpr int kDefaultNames = 11800;
constexpr int kHelp = 57670;
constexpr uint32_t kMiddleCFormat = 10273;

// The sharp button of each black key (its flat button follows it), with the key's note.
struct BlackKey {
    int sharpButton;
    int note;
};
constexpr BlackKey kBlackKeys[] = {{11310, 9}, {11302, 11}, {11304, 2}, {11306, 4}, {11308, 7}};

uint16_t KeyBit(int note)
{
    CVrxTraceScope trace(kFileId, 5);
    return static_cast<uint16_t>(0x8000u >> (note - 1));
}

QComboBox* Combo(const CKepDialog* dialog, int id)
{
    CVrxTraceScope trace(kFileId, 6);
    return qobject_cast<QComboBox*>(dialog->GetDlgItem(id));
}

std::string NoteText(int note, uint16_t accidentals)
{
    CVrxTraceScope trace(kFileId, 7);
    return GetNoteName(SpellNote(note, accidentals));
}
} // namespace

CRynNoteNamesDlg::CRynNoteNamesDlg(const CKepItemSettings& general, QWidget* parent)
    : CKepDialog(kDialogId, parent)
{
    CVrxTraceScope trace(kFileId, 1);
    accidentals_ = static_cast<uint16_t>(general.GetItem(kItemAccidentals));
    middleC_ = general.GetItem(kItemMiddleC);
    firstNote_ = static_cast<uint8_t>(general.GetItem(kItemFirstNote));
    namingStyleHidden_ = !general.IsItem(kItemNamingStyle);
    if (!namingStyleHidden_)
        namingStyle_ = static_cast<uint16_t>(general.GetItem(kItemNamingStyle));
}

void CRynNoteNamesDlg::Store(CKepItemSettings& general) const
{
    CVrxTraceScope trace(kFileId, 2);
    general.SetItem(kItemAccidentals, accidentals_);
    general.SetItem(kItemMiddleC, middleC_);
    general.SetItem(kItemFirstNote, firstNote_);
    if (!namingStyleHidden_)
        general.SetItem(kItemNamingStyle, namingStyle_);
}

bool CRynNoteNamesDlg::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 3);
    CKepDialog::OnInitDialog();
    if (namingStyleHidden_) {
        QWidget* group = GetDlgItem(kDegreeGroup);
        QWidget* ok = GetDlgItem(IDOK);
        // The buttons take the place of the hidden group.
        const int shift = group != nullptr && ok != nullptr ? ok->y() - group->y() : 0;
        if (group != nullptr)
            group->hide();
        for (int id : {IDOK, IDCANCEL, kHelp}) {
            if (QWidget* button = GetDlgItem(id))
                button->move(button->x(), button->y() - shift);
        }
        resize(width(), height() - shift);
        PlaceCentred(width(), height(), QRect());
    }
    if (QComboBox* middle = Combo(this, kMiddleCCombo)) {
        middle->clear();
        std::string format;
        if (!KepFindString(kMiddleCFormat, format))
            format = "C%d";
        for (int octave : {4, 5})
            middle->addItem(QString::fromStdString(Cp1252ToUtf8(" " + VrxFormatText(format, {octave}))));
    }
    FillNoteCombo();
    UpdateToLabel();
    LoadControls();
    return true;
}

void CRynNoteNamesDlg::FillNoteCombo()
{
    CVrxTraceScope trace(kFileId, 8);
    QComboBox* combo = Combo(this, kNoteCombo);
    if (combo == nullptr)
        return;
    const int selected = combo->currentIndex();
    combo->clear();
    for (int note = 1; note <= 12; ++note)
        combo->addItem(QString::fromStdString(Cp1252ToUtf8(" " + NoteText(note, accidentals_))));
    if (selected >= 0)
        combo->setCurrentIndex(selected);
}

void CRynNoteNamesDlg::UpdateToLabel()
{
    CVrxTraceScope trace(kFileId, 9);
    const int last = AddSemitones(firstNote_, 12);
    SetDlgItemText(kToLabel, NoteText(last, accidentals_));
}

void CRynNoteNamesDlg::LoadControls()
{
    CVrxTraceScope trace(kFileId, 10);
    for (const BlackKey& key : kBlackKeys) {
        const bool flat = (accidentals_ & KeyBit(key.note)) != 0;
        CheckDlgButton(key.sharpButton, !flat);
        CheckDlgButton(key.sharpButton + 1, flat);
    }
    const int styleButton = namingStyle_ == 1 ? kSimplified
        : namingStyle_ == 2                   ? kSingleSymbol
        : namingStyle_ == 3                   ? kStrict
                                              : kDefaultNames;
    CheckDlgButton(styleButton, true);
    if (QComboBox* middle = Combo(this, kMiddleCCombo))
        middle->setCurrentIndex(middleC_ != 0 ? 0 : 1);
    if (QComboBox* notes = Combo(this, kNoteCombo))
        notes->setCurrentIndex(firstNote_ >= 1 && firstNote_ <= 12 ? firstNote_ - 1 : 0);
}

void CRynNoteNamesDlg::SaveControls()
{
    CVrxTraceScope trace(kFileId, 11);
    uint16_t mask = 0;
    for (const BlackKey& key : kBlackKeys) {
        if (IsDlgButtonChecked(key.sharpButton + 1))
            mask |= KeyBit(key.note);
    }
    accidentals_ = mask;
    namingStyle_ = IsDlgButtonChecked(kStrict) ? 3
        : IsDlgButtonChecked(kSingleSymbol)    ? 2
        : IsDlgButtonChecked(kSimplified)      ? 1
                                               : 0;
    if (QComboBox* middle = Combo(this, kMiddleCCombo))
        middleC_ = middle->currentIndex() == 0 ? 1 : 0;
    if (QComboBox* notes = Combo(this, kNoteCombo))
        firstNote_ = static_cast<uint8_t>(notes->currentIndex() + 1);
}

bool CRynNoteNamesDlg::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 12);
    if (code == BN_CLICKED && id >= 11302 && id <= 11311) {
        SaveControls();
        FillNoteCombo();
        UpdateToLabel();
        changed_ = true;
        return true;
    }
    if (id == kNoteCombo && code == CBN_SELCHANGE) {
        SaveControls();
        UpdateToLabel();
        changed_ = true;
        return true;
    }
    if ((code == BN_CLICKED && id >= kStrict && id <= kDefaultNames) || (id == kMiddleCCombo && code == CBN_SELCHANGE)) {
        changed_ = true;
        return true;
    }
    return CKepDialog::OnCommand(id, code, lParam);
}

void CRynNoteNamesDlg::OnOK()
{
    CVrxTraceScope trace(kFileId, 13);
    if (!changed_) {
        OnCancel();
        return;
    }
    SaveControls();
    CKepDialog::OnOK();
}

void CRynNoteNamesDlg::paintEvent(QPaintEvent* event)
{
    CVrxTraceScope trace(kFileId, 4);
    CKepDialog::paintEvent(event);
    // The last note of the order reads like a read-only box.
    KepPainterDC dc(*static_cast<QPaintDevice*>(this));
    CKepThemeXP().DrawPanelFramesAroundItems(dc, 0, this, {kToLabel}, 1, 1);
}
