/*
 * Lets the user tick which parts of a chord or scale type set to reset and pick a level from 1 to
 * 3. OnInitDialog adapts caption and layout to the kind of type and fills the controls from the
 * member fields; ReadControls carries the choices back into those fields. GetFlags and GetLevel
 * answer from the fields alone, so they reflect the controls only as of the last ReadControls.
 * OnOK refuses to close while no flag is set.
 */
#include "music/songdialogs/RynFormulaResetDlg.h"

#include "common/VrxTraceScope.h"
#include "framework/document/KepDocHost.h"
#include "framework/drawing/KepWindowHelpers.h"
#include "music/app/RynUiText.h"
#include "music/theory/RynFormulaDegrees.h"
#include "music/theory/RynFormulaSettings.h"
#include "platform/core/Cp1252.h"

#include <QComboBox>

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 5303;
constexpr int kStringLevels = 6190;
constexpr int kMsgNothingChosen = 10250;

// The search resumes behind the inserted value, so a value that itself contains the field is not
// expanded again. With a two-character field at 6 and a value of 5 characters, the next search
// starts at 11. The field must not be empty.
std::string ReplaceAll(std::string text, const std::string& field, const std::string& value)
{
    CVrxTraceScope trace(kFileId, 2);
    for (size_t at = text.find(field); at != std::string::npos; at = text.find(field, at + value.size()))
        text.replace(at, field.size(), value);
    return text;
}
} // namespace

CRynFormulaResetDlg::CRynFormulaResetDlg(bool chord, uint16_t level, QWidget* parent)
    : CKepDialog(kDialogId, parent, chord ? 1 : 0)
    , chord_(chord)
    , level_(std::clamp<uint16_t>(level, 1, 3))
{
}

bool CRynFormulaResetDlg::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 1);
    CKepDialog::OnInitDialog();
    // The replacement works on code page 1252 bytes, so the title is converted from UTF-8 first
    // and back afterwards.
    const std::string caption = Utf8ToCp1252(windowTitle().toStdString());
    setWindowTitle(QString::fromStdString(Cp1252ToUtf8(ReplaceAll(caption, "%s", RynGetFormulaTypeWord(chord_, true)))));
    if (auto* levels = qobject_cast<QComboBox*>(GetDlgItem(kLevel))) {
        // The texts are fields 0 to 2 of one string, while the item data holds the level itself, 1
        // to 3, which the selection below goes by.
        for (int level = 1; level <= 3; ++level)
            RynUiAddItem(levels, " " + RynUiField(kStringLevels, size_t(level - 1)), level);
        ComboBoxSelectByData(levels, level_);
    }
    if (!chord_) {
        // Scale types have no required degrees: the boxes below close up, then the group's
        // boxes move down half a box to stay centred.
        QWidget* required = GetDlgItem(kRequired);
        QWidget* degreeNames = GetDlgItem(kDegreeNames);
        QWidget* removeCustom = GetDlgItem(kRemoveCustom);
        // Both places are read before anything moves, because the second move needs the spot the
        // degree names box has just left.
        const QPoint requiredAt = required->pos();
        const QPoint degreeNamesAt = degreeNames->pos();
        required_ = false;
        required->hide();
        degreeNames->move(requiredAt);
        removeCustom->move(degreeNamesAt);
        const int half = required->height() / 2;
        for (int id : {kOrder, kNames, kRequired, kDegreeNames, kRemoveCustom})
            GetDlgItem(id)->move(GetDlgItem(id)->pos() + QPoint(0, half));
    }
    CheckDlgButton(kActivations, activations_);
    CheckDlgButton(kOrder, order_);
    CheckDlgButton(kNames, names_);
    CheckDlgButton(kRequired, required_);
    CheckDlgButton(kDegreeNames, degreeNames_);
    CheckDlgButton(kRemoveCustom, removeCustom_);
    // Comes after the boxes are set, since it reads the activations box from the control and not
    // from the field.
    UpdateLevelChoice();
    return true;
}

void CRynFormulaResetDlg::ReadControls()
{
    CVrxTraceScope trace(kFileId, 3);
    activations_ = IsDlgButtonChecked(kActivations);
    order_ = IsDlgButtonChecked(kOrder);
    names_ = IsDlgButtonChecked(kNames);
    // Stays false for scale types whatever the hidden box holds, so GetFlags cannot report
    // required degrees for them.
    required_ = chord_ && IsDlgButtonChecked(kRequired);
    degreeNames_ = IsDlgButtonChecked(kDegreeNames);
    removeCustom_ = IsDlgButtonChecked(kRemoveCustom);
    level_ = static_cast<uint16_t>(ComboBoxGetSelData(qobject_cast<QComboBox*>(GetDlgItem(kLevel)), level_));
}

void CRynFormulaResetDlg::UpdateLevelChoice()
{
    CVrxTraceScope trace(kFileId, 4);
    const bool on = IsDlgButtonChecked(kActivations);
    EnableDlgItem(kLevel, on);
    EnableDlgItem(kLevelLabel, on);
}

uint16_t CRynFormulaResetDlg::GetFlags() const
{
    CVrxTraceScope trace(kFileId, 5);
    uint16_t flags = 0;
    if (removeCustom_)
        flags |= CRynFormulaSettings::kRemoveCustom;
    if (degreeNames_)
        flags |= CRynFormulaSettings::kAlternateNames;
    if (required_)
        flags |= CRynFormulaSettings::kRequiredDegrees;
    if (names_)
        flags |= CRynFormulaSettings::kNames;
    if (order_)
        flags |= CRynFormulaSettings::kStandardOrder;
    if (activations_)
        flags |= CRynFormulaSettings::kActiveFlags;
    return flags;
}

bool CRynFormulaResetDlg::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 6);
    if (id == kActivations) {
        ReadControls();
        UpdateLevelChoice();
        return true;
    }
    return CKepDialog::OnCommand(id, code, lParam);
}

void CRynFormulaResetDlg::OnOK()
{
    CVrxTraceScope trace(kFileId, 7);
    ReadControls();
    // The level alone does not count as a choice. Returning before the base OnOK keeps the dialog
    // open.
    if (GetFlags() == 0) {
        RynUiMessage(kMsgNothingChosen, {RynGetFormulaTypeWord(chord_, false)}, kKepMbOk | kKepMbIconExclamation);
        setFocus();
        return;
    }
    CKepDialog::OnOK();
}
