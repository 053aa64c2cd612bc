/*
 * Edits the bottom and top pitch of a melody part's range with two pitch lists, step and play
 * buttons and a small staff. OnInitDialog finds the outermost pitches in use, loads the stored
 * range, fits it around them and then fills the controls. A new pitch, picked from a list or
 * reached with a step button, goes through OnPitchChanged, which stores it, refits the range,
 * corrects the lists and redraws the staff. The value 128, one past the MIDI pitches, marks a
 * pitch that is not set.
 */
#include "music/songdialogs/RynMelodyRangePage.h"

#include "framework/controls/KepButton.h"
#include "framework/controls/KepComboBox.h"
#include "framework/drawing/KepThemeXP.h"
#include "framework/foundation/KepEventKernel.h"
#include "framework/foundation/KepMidiMap.h"
#include "music/basics/NoteArithmetic.h"
#include "music/basics/NoteNames.h"
#include "music/events/RynSegmentEvent.h"
#include "music/songdialogs/RynDialogItems.h"
#include "music/songdialogs/RynPartPageSupport.h"
#include "music/songdialogs/SongDialogText.h"
#include "music/songedits/PartRangeRules.h"
#include "music/theory/RynPitchArray.h"
#include "music/tools/dialogs/RynPatternStaffCtrl.h"
#include "platform/core/Cp1252.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/UiDefs.h"
#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"

#include <QApplication>
#include <QComboBox>

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2131;
}  // namespace

namespace {
constexpr int kOctaveFormats = 10332;
constexpr int kItemNoteNames = 202;
constexpr int kItemLineLabels = 206;
constexpr int kItemOctaves = 212;
constexpr uint32_t kNoteRange = 0x34020000;
constexpr uint16_t kCheckNoPitch = 337;

std::string PitchText(int pitch)
{
    CVrxTraceScope trace(kFileId, 1);
    // The note names and octave numbering follow the general settings, so they are read again for
    // each text.
    const uint16_t preference = static_cast<uint16_t>(rynpart::GeneralItem(kItemNoteNames, 0));
    return " " + FormatPitch(pitch, preference, rynpart::GeneralItem(kItemOctaves, 0) != 0);
}

// An end of a stored range; a byte past the MIDI pitches (a damaged file) reads as the highest.
uint8_t StoredPitch(const CKepEventKernel& range, int index)
{
    CVrxTraceScope trace(kFileId, 16);
    // A stored byte of 200 becomes 127, which keeps later pitch lookups within 0 to 127.
    return std::min<uint8_t>(range.GetByte(index), 127);
}

} // namespace

CRynMelodyRangePage::CRynMelodyRangePage()
    : CRynPartRangePage(8467)
    , m_staff(new CRynPatternStaffCtrl)
{
}

CRynMelodyRangePage::~CRynMelodyRangePage()
{
    CVrxTraceScope trace(kFileId, 2);
    // The staff gets its parent when OnInitDialog places it over its item; before that, this is
    // what frees it.
    if (m_staff->parent() == nullptr)
        delete m_staff;
}

void CRynMelodyRangePage::GetRangeSetting(CKepEventKernel& setting) const
{
    CVrxTraceScope trace(kFileId, 3);
    // The working pitches are still 128 at this point and would not make a valid range, so the
    // stored event is returned as it is.
    if (!IsInitialised()) {
        setting = Stored();
        return;
    }
    CRynSegmentEvent event;
    setting = *event.MakeNoteRange(m_bottom, m_top);
}

int32_t CRynMelodyRangePage::GetOctave() const
{
    CVrxTraceScope trace(kFileId, 4);
    // Works before the page is opened too, by reading the stored event directly. The octave is
    // that of the middle pitch: 48 and 84 give PitchToOctave(66). A stored event of another type
    // gives 128 in place of an octave.
    int bottom = m_bottom;
    int top = m_top;
    if (!IsInitialised()) {
        if (Stored().GetType() != kNoteRange)
            return 128;
        bottom = StoredPitch(Stored(), 0);
        top = StoredPitch(Stored(), 1);
    }
    return PitchToOctave((bottom + top) / 2);
}

QComboBox* CRynMelodyRangePage::Combo(bool bottom) const
{
    CVrxTraceScope trace(kFileId, 5);
    return qobject_cast<QComboBox*>(GetDlgItem(bottom ? kBottom : kTop));
}

void CRynMelodyRangePage::Select(QComboBox* combo, uint8_t pitch)
{
    CVrxTraceScope trace(kFileId, 6);
    if (combo == nullptr)
        return;
    // Keeps the combo box from signalling a change made by the program as if the user had picked
    // it. A pitch missing from the list makes findData return -1, which clears the selection.
    const QSignalBlocker blocker(combo);
    combo->setCurrentIndex(combo->findData(static_cast<int>(pitch)));
}

bool CRynMelodyRangePage::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 7);
    CRynPartRangePage::OnInitDialog();
    if (m_used != nullptr) {
        // Scans up for the lowest used pitch and down for the highest; the 128 test ends each loop
        // at its first hit. With no pitch in use both stay 128.
        for (int p = 0; p < 128 && m_lowest == 128; ++p)
            if (m_used->GetAt(uint8_t(p)) != 0)
                m_lowest = uint8_t(p);
        for (int p = 127; p >= 0 && m_highest == 128; --p)
            if (m_used->GetAt(uint8_t(p)) != 0)
                m_highest = uint8_t(p);
    }
    const CKepEventKernel& stored = Stored();
    // Without a stored note range the page starts from 48 to 84, three octaves.
    m_bottom = stored.GetType() == kNoteRange ? StoredPitch(stored, 0) : 48;
    m_top = stored.GetType() == kNoteRange ? StoredPitch(stored, 1) : 84;
    // A stored range that does not fit the used pitches is corrected as the page opens, and the
    // page is then marked as modified though the user has done nothing yet.
    if (FitRange(true))
        MarkModifiedSoon();
    // Limits for the lists below, which leave out pitches that would cut off used notes. With 60
    // to 72 in use, the bottom list runs from 60 down to 0 and the top list from 127 down to 72.
    // With nothing in use the limits become 127 and 0, and both lists offer all 128 pitches.
    const int low = m_lowest > 127 ? 127 : m_lowest;
    const int high = m_highest > 127 ? 0 : m_highest;
    // The pitch lists are the program's own combo boxes, in the part's colours and greyed in
    // the system's colours while the part is protected.
    for (const int id : {kBottom, kTop})
        if (CKepComboBox* combo = RynOwnComboBox(this, id, m_text))
            combo->SetColors(m_text, m_back, KepGetSysColor(COLOR_BTNSHADOW), KepGetSysColor(COLOR_BTNFACE));
    if (QComboBox* bottom = Combo(true)) {
        for (int p = low; p >= 0; --p)
            bottom->addItem(QString::fromStdString(Cp1252ToUtf8(PitchText(p))), p);
        bottom->setEnabled(!m_readOnly);
    }
    if (QComboBox* top = Combo(false)) {
        for (int p = 127; p >= high; --p)
            top->addItem(QString::fromStdString(Cp1252ToUtf8(PitchText(p))), p);
        top->setEnabled(!m_readOnly);
    }
    if (QWidget* range = GetDlgItem(kRangeText)) {
        rynpart::ColourControl(range, m_text, m_back);
        range->setAutoFillBackground(true);
    }
    m_staff->CreateOverItem(this, kStaff);
    rynpart::SetupButtons(this, m_buttons, {kPlayTop, kRaiseTop, kLowerTop, kPlayBottom, kRaiseBottom, kLowerBottom}, {5385, 5418, 5414, 5385, 5418, 5414});
    AddToolTips({kPlayTop, kRaiseTop, kLowerTop, kPlayBottom, kRaiseBottom, kLowerBottom});
    // Indices 1, 2, 4 and 5 are the raise and lower buttons in the list above. The play buttons at
    // 0 and 3 do not repeat and stay usable on a read-only page.
    for (size_t i : {size_t(1), size_t(2), size_t(4), size_t(5)}) {
        if (m_buttons[i] == nullptr)
            continue;
        m_buttons[i]->SetAutoRepeat(500, 100);
        m_buttons[i]->setEnabled(!m_readOnly);
    }
    if (QWidget* reset = GetDlgItem(kReset))
        reset->setEnabled(!m_readOnly);
    // The lists have to be filled by now, since Select looks the pitch up in their item data.
    Select(Combo(true), m_bottom);
    Select(Combo(false), m_top);
    UpdatePreview();
    return true;
}

bool CRynMelodyRangePage::FitRange(bool bottomChanged)
{
    CVrxTraceScope trace(kFileId, 15);
    // Both ends have to be real pitches before the fit; 128 gets here when a list is missing or
    // has no selection.
    if (m_bottom > 127 || m_top > 127)
        AssertFail(kCheckNoPitch);
    // The flag tells the rule which end the user moved. Both pitches are passed to be adjusted in
    // place, and the result says whether either one changed.
    return RynFitNoteRange(m_bottom, m_top, m_lowest, m_highest, bottomChanged);
}

bool CRynMelodyRangePage::OnPitchChanged(bool bottom)
{
    CVrxTraceScope trace(kFileId, 8);
    QComboBox* combo = Combo(bottom);
    // The pitch is read from the item data, not from the row number, because the lists run
    // downwards and start at different pitches.
    const int chosen = combo != nullptr && combo->currentIndex() >= 0 ? combo->currentData().toInt() : 128;
    (bottom ? m_bottom : m_top) = static_cast<uint8_t>(chosen);
    const bool changed = FitRange(bottom);
    // The fit may move the other end as well, so both lists are set again.
    if (changed) {
        Select(Combo(true), m_bottom);
        Select(Combo(false), m_top);
    }
    UpdatePreview();
    SetModified(true);
    // False tells the caller that the fit replaced the chosen pitch.
    return (bottom ? m_bottom : m_top) == chosen;
}

void CRynMelodyRangePage::OnRaiseLower(bool bottom, bool up, int buttonId)
{
    CVrxTraceScope trace(kFileId, 9);
    const uint8_t current = bottom ? m_bottom : m_top;
    const uint8_t next = RynStepRangePitch(current, up, bottom, m_lowest, m_highest);
    // An unchanged pitch means the step has met its limit: the page beeps, and nothing is stored,
    // played or marked as modified.
    if (next == current) {
        QApplication::beep();
        if (auto* button = dynamic_cast<CKepButton*>(GetDlgItem(buttonId)))
            button->CancelPress();
        return;
    }
    // Select blocks the combo box's signals, so OnPitchChanged is called by hand. It reads the
    // pitch back from the list, which is why the selection has to come first.
    Select(Combo(bottom), next);
    OnPitchChanged(bottom);
    PlayNote(bottom, false);
}

void CRynMelodyRangePage::UpdatePreview()
{
    CVrxTraceScope trace(kFileId, 10);
    // The bottom and the top note side by side, over a band of the pitches the part uses.
    m_staff->SetStaffMode(2, rynpart::GeneralItem(kItemLineLabels, 1) != 0);
    int row = 0;
    for (const uint8_t pitch : {m_bottom, m_top}) {
        CRynPitchArray note;
        // An unset end leaves its column empty.
        if (pitch < 128)
            note.Add(pitch);
        m_staff->SetPattern(row++, 0, 0, note, 0, nullptr, m_text, CRynPatternStaffLayout::kNoRow, 0);
    }
    m_staff->SetRangeBand(m_lowest, m_highest, m_back);
    m_staff->Refresh();
    // The span is in semitones: 48 to 84 gives 36, three octaves.
    const int span = int(m_top) - int(m_bottom);
    RynSetWidgetText(GetDlgItem(kRangeText), RynRangeOctaveText(span, RynDialogText(kOctaveFormats)));
}

void CRynMelodyRangePage::PlayNote(bool bottom, bool always)
{
    CVrxTraceScope trace(kFileId, 11);
    // The play buttons pass always and sound whatever the user's sound setting says; the step
    // buttons respect it. Neither plays without an output.
    if (!rynpart::HasOutput(false) || (!always && !rynpart::SoundAction()))
        return;
    QComboBox* combo = Combo(bottom);
    if (combo == nullptr || combo->currentIndex() < 0)
        return;
    rynpart::PlayPitches({combo->currentData().toInt()}, 1000, 100, &m_setupEvents, Channel());
}

void CRynMelodyRangePage::OnResetClicked()
{
    CVrxTraceScope trace(kFileId, 12);
    CKepEventKernel setting;
    AskDefault(setting);
    // A default of another type leaves the present range standing.
    if (setting.GetType() == kNoteRange) {
        m_bottom = StoredPitch(setting, 0);
        m_top = StoredPitch(setting, 1);
    }
    Select(Combo(true), m_bottom);
    Select(Combo(false), m_top);
    UpdatePreview();
    SetModified(true);
}

bool CRynMelodyRangePage::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 13);
    switch (id) {
    case kBottom:
    case kTop:
        // Notifications of these controls count as handled even when their code is ignored, so
        // they do not reach the base page.
        if (code == CBN_SELCHANGE)
            OnPitchChanged(id == kBottom);
        return true;
    case kRaiseBottom:
    case kLowerBottom:
    case kRaiseTop:
    case kLowerTop:
        if (code == BN_CLICKED)
            OnRaiseLower(id == kRaiseBottom || id == kLowerBottom, id == kRaiseBottom || id == kRaiseTop, id);
        return true;
    case kPlayBottom:
    case kPlayTop:
        if (code == BN_CLICKED && rynpart::HasOutput(true))
            PlayNote(id == kPlayBottom, true);
        return true;
    case kReset:
        if (code == BN_CLICKED)
            OnResetClicked();
        return true;
    default:
        return CRynPartRangePage::OnCommand(id, code, lParam);
    }
}

void CRynMelodyRangePage::paintEvent(QPaintEvent* event)
{
    CVrxTraceScope trace(kFileId, 14);
    CRynPartRangePage::paintEvent(event);
    // The range text sits in a frame like a read-only edit box.
    KepPainterDC dc(*static_cast<QPaintDevice*>(this));
    CKepThemeXP().DrawPanelFramesAroundItems(dc, 0, this, {kRangeText}, 1, 1);
}
