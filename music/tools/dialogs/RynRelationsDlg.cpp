/*
 * Relates scales and chords in two grids: choosing on one side marks the related patterns on the
 * other. SetPatterns stores the starting choice, OnInitDialog builds the grids and fills them
 * through ResetMatrices, and from then on OnCommand drives everything. A choice runs
 * MarkOtherSide, which reads the chosen side, has CRynRelationFinder work out the marks, and
 * updates the name and the Play and Copy buttons of the chosen side. The switch between single and
 * multiple choice is shared by both grids, so changing it refills and re-marks both.
 */
#include "music/tools/dialogs/RynRelationsDlg.h"

#include "common/VrxTraceScope.h"
#include "framework/drawing/KepThemeXP.h"
#include "framework/foundation/KepValueMap.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynPattern.h"
#include "music/tools/dialogs/RynMarkedMatrixCtrl.h"
#include "music/tools/dialogs/RynToolServices.h"
#include "music/tools/model/RynRelationFinder.h"
#include "platform/core/Cp1252.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/ui/UiDefs.h"

#include <QPainter>

#include <cstdio>

namespace {
constexpr uint16_t kFileId = 2360;
// Ids of the two name texts, looked up with an English fallback.
constexpr int kStringNoSelection = 10477;
constexpr int kStringMultiple = 10270;
// Display elements: the marks a scale puts on chords, and a chord on scales; the names
// of the chosen scale and chord take the same colours.
constexpr uint16_t kScaleMarks = 208;
constexpr uint16_t kChordMarks = 204;
} // namespace

CRynRelationsDlg::CRynRelationsDlg(QWidget* parent)
    : CKepDialog(kDialogId, parent)
{
}

// Call this before the dialog is initialised: the stored lists are read only by the first
// ResetMatrices. More than one pattern on either side turns multiple choice on for both, so one
// chord with three scales opens both grids that way.
void CRynRelationsDlg::SetPatterns(const std::vector<uint32_t>& chords, const std::vector<uint32_t>& scales,
    uint16_t part)
{
    CVrxTraceScope trace(kFileId, 4);
    chords_ = chords;
    scales_ = scales;
    part_ = part;
    multiple_ = chords.size() > 1 || scales.size() > 1;
}

bool CRynRelationsDlg::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 1);
    CKepDialog::OnInitDialog();
    scaleMatrix_ = new CRynMarkedMatrixCtrl(this);
    // The grid takes over the placeholder's id, by which OnCommand tells the two sides apart.
    scaleMatrix_->ReplaceItem(this, kScaleMatrix);
    chordMatrix_ = new CRynMarkedMatrixCtrl(this);
    chordMatrix_->ReplaceItem(this, kChordMatrix);
    // Chosen cells are outlined, so the marks of the other side stay readable under them.
    scaleMatrix_->SetCellStyle(true, true, false);
    chordMatrix_->SetCellStyle(true, true, false);
    // Side by side the two grids keep the scroll bar's room, so their cells line up whether or
    // not a bar shows.
    scaleMatrix_->SetLabelOptions(true, false);
    chordMatrix_->SetLabelOptions(true, false);
    SetDlgItemText(kCopyScale, ryntools::CopyButtonText(true));
    SetDlgItemText(kCopyChord, ryntools::CopyButtonText(false));
    ryntools::SetupButtons(this, {kPlayScale, kPlayChord, kCopyScale, kCopyChord},
        {5385, 5385, ryntools::CopyButtonImage(true), ryntools::CopyButtonImage(false)});
    ryntools::SetInterfaceFont(scaleMatrix_, false, false);
    ryntools::SetInterfaceFont(chordMatrix_, false, false);
    ryntools::SetInterfaceFont(GetDlgItem(kScaleName), true, false);
    ryntools::SetInterfaceFont(GetDlgItem(kChordName), true, false);
    ryntools::SetTextColour(GetDlgItem(kScaleName), ryntools::DisplayColour(kScaleMarks, 0xB04000));
    ryntools::SetTextColour(GetDlgItem(kChordName), ryntools::DisplayColour(kChordMarks, 0x0000C0));
    CheckDlgButton(kMultiple, multiple_);
    // The grids must hold their patterns before the two marking calls, which read the selections
    // back from them.
    ResetMatrices(true);
    MarkScalesOfChords();
    MarkChordsOfScales();
    scaleMatrix_->setFocus();
    // False because the focus has been set here; true would ask for the default focus.
    return false;
}

void CRynRelationsDlg::ResetMatrices(bool initial)
{
    CVrxTraceScope trace(kFileId, 5);
    // Read before SetData hands the grids the new mode, since CurrentPattern asks the grid which
    // mode it is in. Going from several choices to one thus keeps the first pattern of each side,
    // and going back starts from that single one.
    const uint32_t scale = initial ? 0 : CurrentPattern(true);
    const uint32_t chord = initial ? 0 : CurrentPattern(false);
    // Cells only: a whole root or type is no scale or chord to relate.
    scaleMatrix_->SetData(multiple_, false, false, ryntools::Formulas(false));
    chordMatrix_->SetData(multiple_, false, false, ryntools::Formulas(true));
    const std::vector<uint32_t> scales = initial ? scales_ : std::vector<uint32_t>{scale};
    const std::vector<uint32_t> chords = initial ? chords_ : std::vector<uint32_t>{chord};
    // Several patterns go to a matrix of several choices; one of single choice gets the first.
    const auto select = [this](CRynMarkedMatrixCtrl* matrix, const std::vector<uint32_t>& patterns) {
        std::vector<uint32_t> given;
        // Zero stands for no choice, as CurrentPattern answers with nothing selected, and is
        // dropped so that it never counts as a selected pattern.
        for (uint32_t pattern : patterns)
            if (pattern != 0)
                given.push_back(pattern);
        if (multiple_)
            matrix->SetSelectedPatterns(given);
        else
            matrix->SelectPattern(given.empty() ? 0 : given.front());
    };
    select(scaleMatrix_, scales);
    select(chordMatrix_, chords);
}

// Gives an empty list when nothing valid is chosen, in either mode, so callers can test for
// emptiness without knowing the mode.
std::vector<uint32_t> CRynRelationsDlg::Selection(bool scales) const
{
    CVrxTraceScope trace(kFileId, 6);
    const CRynMarkedMatrixCtrl* matrix = GetMatrix(scales);
    std::vector<uint32_t> selected;
    if (matrix->IsMultiSelect()) {
        matrix->GetSelectedPatterns(selected);
    } else if (const uint32_t pattern = matrix->GetSelectedPattern(); CRynPattern(pattern).IsValid()) {
        selected.push_back(pattern);
    }
    return selected;
}

// The one pattern that Play, Copy and a mode change act on. In multiple choice it is 0 when
// nothing is selected.
uint32_t CRynRelationsDlg::CurrentPattern(bool scales) const
{
    CVrxTraceScope trace(kFileId, 7);
    const CRynMarkedMatrixCtrl* matrix = GetMatrix(scales);
    if (matrix->IsMultiSelect()) {
        // The first in the order of a pattern list, as the selection is handed around.
        std::vector<uint32_t> selected;
        matrix->GetSelectedPatterns(selected);
        CKepValueMap list;
        // The patterns serve as keys and the 1 is only a filler; the first key is the answer.
        for (uint32_t pattern : selected)
            list.SetAt(pattern, 1);
        return list.GetCount() == 0 ? 0 : list.GetKeyAt(0);
    }
    return matrix->GetSelectedPattern();
}

// One routine for both directions: with fromScales true the scales are read and the chords marked,
// otherwise the reverse. Only the other grid's marks change, while the name and buttons updated
// belong to the side that was read.
void CRynRelationsDlg::MarkOtherSide(bool fromScales)
{
    CVrxTraceScope trace(kFileId, 2);
    const std::vector<uint32_t> selected = Selection(fromScales);
    CRynMarkedMatrixCtrl* other = GetMatrix(!fromScales);
    // Formulas(true) gives the chord types and Formulas(false) the scale types, as in
    // ResetMatrices, so the flag is passed as it is for the other side and negated for the own
    // side.
    const CRynFormulaSettings* otherTypes = ryntools::Formulas(fromScales);
    const CRynFormulaSettings* ownTypes = ryntools::Formulas(!fromScales);
    const int nameId = fromScales ? kScaleName : kChordName;
    std::string name = ryntools::Text(kStringNoSelection, "(no selection)");
    if (selected.empty() || otherTypes == nullptr || ownTypes == nullptr) {
        // Null marks take away those left by the previous choice.
        other->SetMarks(nullptr, false, 0, 0);
    } else {
        CKepValueMap marks;
        if (fromScales)
            CRynRelationFinder::MarkChordsOfScales(selected, *otherTypes, marks);
        else
            CRynRelationFinder::MarkScalesOfChords(selected, *otherTypes, marks);
        const bool single = !GetMatrix(fromScales)->IsMultiSelect();
        // In single choice the root of the chosen pattern goes along as a pattern with type 0; in
        // multiple choice there is no one root, so 0 is passed. The mode decides this, not the
        // number chosen: one cell in a multiple grid still passes 0.
        other->SetMarks(&marks, !single, single ? RynMakePattern(uint8_t(RynGetPatternRoot(selected[0])), 0) : 0,
            fromScales ? ryntools::DisplayColour(kScaleMarks, 0xB04000) : ryntools::DisplayColour(kChordMarks, 0x0000C0));
        if (selected.size() == 1) {
            name = ownTypes->FormatChordSymbol(selected[0], ryntools::Flats(), false);
        } else {
            char text[96];
            // The text from the resources is the format here, so a translation must keep exactly
            // one %d. A text too long for the buffer is cut off.
            std::snprintf(text, sizeof text, ryntools::Text(kStringMultiple, "Multiple Selection (%d)").c_str(),
                int(selected.size()));
            name = text;
        }
    }
    SetDlgItemText(nameId, " " + name);
    // Play and Copy handle one pattern, so none or several chosen leave them disabled.
    const bool one = selected.size() == 1;
    EnableDlgItem(fromScales ? kCopyScale : kCopyChord, one);
    EnableDlgItem(fromScales ? kPlayScale : kPlayChord, one);
}

void CRynRelationsDlg::MarkChordsOfScales()
{
    CVrxTraceScope trace(kFileId, 9);
    MarkOtherSide(true);
}

void CRynRelationsDlg::MarkScalesOfChords()
{
    CVrxTraceScope trace(kFileId, 10);
    MarkOtherSide(false);
}

// The sound setting is asked only when forced is false, as after choosing a cell. Auditioning and
// the Play buttons pass true and sound regardless of it. An invalid pattern is silent either way.
void CRynRelationsDlg::Play(uint32_t pattern, bool scale, bool forced)
{
    CVrxTraceScope trace(kFileId, 11);
    if (!CRynPattern(pattern).IsValid() || (!forced && !ryntools::SoundAction()))
        return;
    ryntools::PlayPattern(pattern, scale, part_);
}

bool CRynRelationsDlg::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 3);
    switch (id) {
    case kScaleMatrix:
    case kChordMatrix: {
        const bool scales = id == kScaleMatrix;
        // A cell chosen with the right button is chosen all the same: the name, the marks and
        // the buttons follow it, so that Play and Copy act on the scale or chord named.
        if (code == RYN_MXN_CHOSEN || code == RYN_MXN_RIGHTCHOSEN) {
            // Marks and name are brought up to date before the sound starts.
            if (scales)
                MarkChordsOfScales();
            else
                MarkScalesOfChords();
            Play(CurrentPattern(scales), scales, false);
        } else if (code == RYN_MXN_AUDITION) {
            // Auditioning plays the grid's audition pattern and leaves the selection, name and
            // marks alone.
            Play(GetMatrix(scales)->GetAuditionPattern(), scales, true);
        }
        return true;
    }
    case kPlayScale:
    case kPlayChord:
        if (ryntools::HasOutput(true))
            Play(CurrentPattern(id == kPlayScale), id == kPlayScale, true);
        return true;
    case kCopyScale:
    case kCopyChord:
        ryntools::CopyPattern(CurrentPattern(id == kCopyScale), id == kCopyScale);
        return true;
    case kMultiple:
        // Must be stored before ResetMatrices, which passes it to both grids. Afterwards both
        // directions are marked again, because narrowing three chosen chords to one changes the
        // scales to mark, the name and the buttons.
        multiple_ = IsDlgButtonChecked(kMultiple);
        ResetMatrices(false);
        MarkScalesOfChords();
        MarkChordsOfScales();
        return true;
    case kShowSizes:
        // The first option stays true as in OnInitDialog, and both grids get the same setting so
        // that their cells keep lining up.
        scaleMatrix_->SetLabelOptions(true, IsDlgButtonChecked(kShowSizes));
        chordMatrix_->SetLabelOptions(true, IsDlgButtonChecked(kShowSizes));
        return true;
    default:
        return CKepDialog::OnCommand(id, code, lParam);
    }
}

void CRynRelationsDlg::paintEvent(QPaintEvent* event)
{
    CVrxTraceScope trace(kFileId, 8);
    CKepDialog::paintEvent(event);
    QPainter painter(this);
    KepPainterDC dc(painter);
    // Drawn after the base class has painted, on the dialog's own surface around the two grids,
    // which paint themselves as child widgets.
    CKepThemeXP().DrawEditFramesAroundItems(dc, 0, this, {kScaleMatrix, kChordMatrix}, 1);
}
