/*
 * Edits which parts a song has, and each part's channel, style, mute state and setup, with one row
 * of controls per part. The row index is the common key: kRows maps it to a track id and control
 * ids, and the other arrays hold that row's controls, used notes and remembered record. CommitRows
 * carries the controls into the part list and RefreshRows carries the list back, so a handler must
 * commit before it refreshes or the user's choice is lost. Attach has to come before the dialog is
 * built, because colours and setup buttons are made from the settings.
 */
#include "app/shell/SongTrackPage.h"

#include "common/VrxTrace.h"
#include "framework/controls/KepButton.h"
#include "framework/controls/KepComboBox.h"
#include "framework/controls/KepLightButton.h"
#include "framework/foundation/KepEventState.h"
#include "framework/foundation/KepMidiStream.h"
#include "music/app/MidiListFill.h"
#include "music/app/RynApp.h"
#include "music/compiler/RynStyle.h"
#include "music/events/RynSongParts.h"
#include "music/services/RynStyleManager.h"
#include "music/song/RynSection.h"
#include "music/song/RynSongSettings.h"
#include "music/song/RynStyleLookup.h"
#include "music/songdialogs/RynDialogItems.h"
#include "music/songdialogs/RynPartPageSupport.h"
#include "music/songdialogs/RynPartSetupSheet.h"
#include "music/tracks/RynSegmentArray.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/resources/KepResources.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/UiDefs.h"
#include "platform/ui/VrxApp.h"
#include "common/VrxTraceScope.h"
#include "framework/controls/KepValueComboBox.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr uint16_t kFileId = 9228;
}  // namespace

namespace {
constexpr uint16_t kCheckNoRow = 1209;
constexpr uint16_t kCheckNoPart = 1214;
constexpr uint16_t kCheckNoRhythm = 1226;
constexpr uint16_t kMuteBackground = 231;
constexpr int kItemChannelsFromOne = 209;
constexpr int kNoneText = 6144;
constexpr uint32_t kTestImage = 5385;
// Indices into kRows, where row 4 is track 0x0100 and row 5 is track 0x0200. They must be changed
// along with any reordering of that table.
constexpr int kChordsRow = 4;
constexpr int kRhythmRow = 5;
// The last heading also decides how far right paintEvent draws the heading strip, so its place in
// the list matters.
constexpr std::array<int, 5> kHeadings = {27682, 27683, 27684, 27685, 27686};
constexpr int kStyleHeading = 27685;

QColor Colour(KepColor colour)
{
    CVrxTraceScope trace(kFileId, 1);
    return QColor(int(KepRed(colour)), int(KepGreen(colour)), int(KepBlue(colour)));
}

// Mixes each channel separately, where 0 percent gives the first colour and 100 the second. For
// channel values 200 and 100 at 35 percent, (200 * 65 + 100 * 35) / 100 gives 165.
KepColor Blend(KepColor from, KepColor to, int percent)
{
    CVrxTraceScope trace(kFileId, 2);
    const auto mix = [percent](uint32_t a, uint32_t b) { return uint32_t((int(a) * (100 - percent) + int(b) * percent) / 100); };
    return KepRgb(mix(KepRed(from), KepRed(to)), mix(KepGreen(from), KepGreen(to)), mix(KepBlue(from), KepBlue(to)));
}

// CommitRows writes a style name into a newly included part only for these kinds; a part of
// another kind keeps what its record holds.
bool HoldsAutostyle(uint16_t trackId)
{
    CVrxTraceScope trace(kFileId, 3);
    const int32_t kind = RynTrackKind(trackId);
    return kind == 2 || kind == 4 || kind == 5;
}

// Null when there is no app, so code that calls the manager directly must check it first.
CRynStyleManager* Styles()
{
    CVrxTraceScope trace(kFileId, 4);
    const CRynApp* app = GetRynApp();
    return app != nullptr ? app->GetStyleManager() : nullptr;
}

// Sets three palette roles because Qt widgets differ in which one they draw text with: labels use
// WindowText, while buttons use ButtonText.
void SetTextColour(QWidget* widget, KepColor colour)
{
    CVrxTraceScope trace(kFileId, 5);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, Colour(colour));
    palette.setColor(QPalette::Text, Colour(colour));
    palette.setColor(QPalette::ButtonText, Colour(colour));
    widget->setPalette(palette);
}
} // namespace

// A zero id means the row has no such control, which is so for the mute, test, channel and style
// controls of three rows. The order is more than looks: CommitRows inserts parts by it, and
// RowBand measures each row against its neighbours in the table.
const std::array<CSongTrackPage::Row, CSongTrackPage::kRowCount> CSongTrackPage::kRows = {{
    {0x0600, 27648, 27655, 0, 0, 0, 0, 27687},
    {0x0400, 27649, 27656, 27678, 27664, 27672, 27693, 27668},
    {0x0401, 27662, 27663, 27688, 27690, 27692, 27703, 27705},
    {0x0300, 27650, 27657, 0, 0, 0, 0, 27676},
    {0x0100, 27651, 27658, 0, 0, 0, 0, 27677},
    {0x0200, 27652, 27659, 27679, 27665, 27673, 27695, 27669},
    {0x0402, 27653, 27660, 27680, 27666, 27674, 27697, 27670},
    {0x0500, 27654, 27661, 27681, 27667, 27675, 27700, 27671},
}};

CSongTrackPage::CSongTrackPage(bool wizard)
    : CKepPropertyPage(kDialogId, 0)
    , wizard_(wizard)
{
    CVrxTraceScope trace(kFileId, 6);
    for (CKepMidiMap& notes : notes_)
        notes.Fill(0);
}

// A page that has not started a test stream leaves whatever the app is playing alone.
CSongTrackPage::~CSongTrackPage()
{
    CVrxTraceScope trace(kFileId, 7);
    if (auditioning_)
        if (CRynApp* app = GetRynApp(); app != nullptr && app->IsStreamActive(true))
            app->CancelStream();
}

// Gives -1 for a track without a row, which must be tested before the result is used as an index.
int CSongTrackPage::FindRow(uint16_t trackId)
{
    CVrxTraceScope trace(kFileId, 8);
    for (int row = 0; row < kRowCount; ++row)
        if (kRows[size_t(row)].trackId == trackId)
            return row;
    return -1;
}

CKepComboBox* CSongTrackPage::GetChannelCombo(int row) const
{
    CVrxTraceScope trace(kFileId, 9);
    return channels_[size_t(row)];
}

// Takes a snapshot of each part and of the notes its track uses in the given section. The notes
// are not gathered again later. They stay empty for a missing part, a missing track or a null
// section. The settings and formula objects are kept as pointers and must outlive the page's use
// of them.
void CSongTrackPage::Attach(CRynSongSettings* settings, CRynFormulaSettings* chords, CRynFormulaSettings* scales,
                            const CRynSection* section, bool partsLocked, bool setupLocked)
{
    CVrxTraceScope trace(kFileId, 10);
    settings_ = settings;
    chords_ = chords;
    scales_ = scales;
    partsLocked_ = partsLocked;
    setupLocked_ = setupLocked;
    for (int row = 0; row < kRowCount; ++row) {
        const uint16_t id = kRows[size_t(row)].trackId;
        const RynPartRecord* part = settings_ != nullptr ? settings_->GetParts().Lookup(id) : nullptr;
        // Cleared before the lookup, so that attaching again leaves nothing from the previous song
        // in rows whose part is absent.
        kept_[size_t(row)].reset();
        notes_[size_t(row)].Fill(0);
        if (part == nullptr)
            continue;
        // Lets a part that is unticked and ticked again come back with its own settings instead of
        // the layout's defaults.
        kept_[size_t(row)] = *part;
        if (section != nullptr)
            if (const int track = section->FindTrack(id); track != KEP_NONE) {
                const CRynSegmentArray& array = *section->GetTrackArray(track);
                array.CollectUsedNotes(notes_[size_t(row)], array.GetWholeRange());
            }
    }
}

// Type 2 is the one treated specially: parts added by CommitRows then take this style name, and
// RefreshRows disables the style boxes.
void CSongTrackPage::SetChosenType(uint16_t type, const std::string& styleName)
{
    CVrxTraceScope trace(kFileId, 11);
    type_ = type;
    typeStyle_ = styleName;
}

// Without settings a row falls back to black text, and RowBack to white.
KepColor CSongTrackPage::RowText(int row) const
{
    CVrxTraceScope trace(kFileId, 12);
    const uint16_t id = kRows[size_t(row)].trackId;
    return settings_ != nullptr ? rynpart::DisplayColor(settings_->GetPartColourId(id), 0x000000) : 0;
}

KepColor CSongTrackPage::RowBack(int row) const
{
    CVrxTraceScope trace(kFileId, 13);
    const uint16_t id = kRows[size_t(row)].trackId;
    return settings_ != nullptr ? rynpart::DisplayColor(settings_->GetPartShadeId(id), 0xFFFFFF) : 0xFFFFFF;
}

bool CSongTrackPage::IsStyleDocument() const
{
    CVrxTraceScope trace(kFileId, 14);
    return settings_ != nullptr && settings_->isStyle;
}

// When this is false one style serves the whole song: choosing it in one row copies it to the
// others, and only the first visible style box can be used.
bool CSongTrackPage::OwnStyles() const
{
    CVrxTraceScope trace(kFileId, 15);
    return settings_ != nullptr && settings_->TestStyleFlag(CRynSongSettings::kApplyToEachTrack);
}

// Swaps the template's placeholder items for the page's own controls, row by row. An array entry
// is set only when its swap succeeds, which is why the other methods test these pointers before
// using them.
bool CSongTrackPage::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 16);
    CKepPropertyPage::OnInitDialog();
    const QFont headingFont = VrxGetAppFont(false, true);
    for (int id : kHeadings)
        if (QWidget* heading = GetDlgItem(id)) {
            heading->setFont(headingFont);
            SetTextColour(heading, KepGetSysColor(COLOR_BTNHIGHLIGHT));
        }
    const CVrxApp* vrx = VrxGetVrxApp();
    KepLogFont lampFont;
    lampFont.faceName = VrxGetAppFont(false, false).family().toStdString();
    // Falls back to a height of 11 when the app gives none; the width is half the height, so 11
    // gives 5.
    lampFont.height = vrx != nullptr && vrx->GetFontHeight(false, false, false) > 0 ? vrx->GetFontHeight(false, false, false)
                                                                                     : 11;
    lampFont.width = lampFont.height / 2;
    lampFont.weight = 400;
    const bool fromOne = rynpart::GeneralItem(kItemChannelsFromOne, 0) != 0;
    // The names must be loaded before the row loop, because each style box is filled from them.
    if (CRynStyleManager* styles = Styles()) {
        std::vector<int32_t> indices;
        styles->FillStyleList(indices, styleNames_, false);
    }
    for (int row = 0; row < kRowCount; ++row) {
        const Row& r = kRows[size_t(row)];
        const KepColor text = RowText(row);
        const KepColor back = RowBack(row);
        if (QWidget* label = GetDlgItem(r.label)) {
            SetTextColour(label, text);
            // A label sends no click command of its own, so eventFilter watches it and treats a
            // press as a click on the row's check box.
            label->installEventFilter(this);
        }
        if (r.mute != 0) {
            QWidget* item = GetDlgItem(r.mute);
            // The placeholder's caption becomes the tooltip, so it is read before the item is
            // replaced.
            const QString tip = qobject_cast<QAbstractButton*>(item) != nullptr ? qobject_cast<QAbstractButton*>(item)->text()
                                                                               : QString();
            auto* lamp = new CKepLightButton;
            // If the swap fails, the new control still belongs to this code and is deleted here.
            if (RynReplaceItem(lamp, this, r.mute)) {
                lamp->SetTextFont(lampFont);
                lamp->SetLook('M', text, 0, true);
                lamp->setToolTip(tip);
                lamps_[size_t(row)] = lamp;
            } else {
                delete lamp;
            }
        }
        if (r.channel != 0) {
            auto* combo = new CKepComboBox;
            if (RynReplaceItem(combo, this, r.channel)) {
                combo->SetColors(text, back, KepGetSysColor(COLOR_GRAYTEXT), KepGetSysColor(COLOR_BTNFACE));
                FillChannelList(combo, fromOne, true, 0xFFFF, false);
                // Qt emits activated only for a choice made by the user. RefreshRows can therefore
                // set the index from code without starting a commit halfway through its work.
                QObject::connect(combo, &QComboBox::activated, this, [this, row] { OnChannelChanged(row); });
                channels_[size_t(row)] = combo;
            } else {
                delete combo;
            }
        }
        if (r.style != 0) {
            auto* combo = new CKepValueComboBox;
            if (RynReplaceItem(combo, this, r.style)) {
                combo->SetColors(text, back, KepGetSysColor(COLOR_GRAYTEXT), KepGetSysColor(COLOR_BTNFACE));
                combo->FillValues(styleNames_, KepLoadString(kNoneText).c_str(), "", " ?? ");
                QObject::connect(combo, &QComboBox::activated, this, [this, row] { OnStyleChanged(row); });
                styles_[size_t(row)] = combo;
            } else {
                delete combo;
            }
        }
        for (QWidget* combo : {static_cast<QWidget*>(channels_[size_t(row)]), static_cast<QWidget*>(styles_[size_t(row)])})
            if (combo != nullptr) {
                QPalette palette = combo->palette();
                // The selection bar moves 35 percent of the way from the row's back colour to its
                // text colour. Black text on white gives a grey of 165, from 255 * 65 / 100.
                palette.setColor(QPalette::Highlight, Colour(Blend(back, text, 35)));
                combo->setPalette(palette);
            }
        // Builds a button that shows only an image, so the item's caption is moved to the tooltip.
        // Returns null, with nothing left allocated, when the button cannot be created.
        const auto makeButton = [this](int itemId, uint32_t image, KepColor colour) -> CKepButton* {
            auto* item = qobject_cast<QAbstractButton*>(GetDlgItem(itemId));
            const QString tip = item != nullptr ? item->text() : QString();
            auto* button = new CKepButton;
            if (!button->CreateFromItem(itemId, this)) {
                delete button;
                return nullptr;
            }
            button->SetText(std::string());
            button->SetImage(image, 16, 16);
            button->SetTextColor(colour);
            button->setToolTip(tip);
            return button;
        };
        if (r.test != 0)
            testButtons_[size_t(row)] = makeButton(r.test, kTestImage, text);
        // The icon comes from the settings, so a page without them gets no setup buttons.
        if (settings_ != nullptr)
            setupButtons_[size_t(row)] = makeButton(r.setup, settings_->GetPartIconId(r.trackId), text);
    }
    // Placed last because it measures and moves the controls created above.
    LayoutRows();
    return true;
}

void CSongTrackPage::LayoutRows()
{
    CVrxTraceScope trace(kFileId, 38);
    // The bands follow the labels, so all are measured before anything moves.
    std::array<QRect, kRowCount> bands;
    for (int row = 0; row < kRowCount; ++row)
        bands[size_t(row)] = RowBand(row);
    for (int row = 0; row < kRowCount; ++row) {
        const Row& r = kRows[size_t(row)];
        const QRect& band = bands[size_t(row)];
        // The combo boxes fill the band inside its frame lines; the rest sit on its middle.
        for (QWidget* combo : {static_cast<QWidget*>(channels_[size_t(row)]), static_cast<QWidget*>(styles_[size_t(row)])})
            if (combo != nullptr) {
                // A band 24 high gives a box 22 high, starting one pixel down, which leaves the
                // top and bottom frame lines uncovered.
                combo->setFixedHeight(std::max(band.height() - 2, 1));
                combo->move(combo->x(), band.top() + 1);
            }
        // The band's middle is its label's, which so stays where it is and the bands with it.
        const int middle = band.top() + band.height() / 2;
        // With label centres at 100, 124 and 148 the middle band starts at 112 and is 24 high, so
        // its middle is 124 again. Taking off (height - 1) / 2 matches how QRect rounds its
        // centre: a control 21 high starts at 114 and is centred on 124.
        for (int id : {r.include, r.label, r.mute, r.test, r.setup})
            if (QWidget* control = id != 0 ? GetDlgItem(id) : nullptr)
                control->move(control->x(), middle - (control->height() - 1) / 2);
    }
}

// Brings the page up to date with what other pages may have changed: the chosen type in the
// wizard, or the main style and the style flags in the normal form. The style and type are settled
// before RefreshRows, which reads both.
bool CSongTrackPage::OnSetActive()
{
    CVrxTraceScope trace(kFileId, 17);
    if (wizard_) {
        // The answer points into the sheet, so its values are copied at once. A null answer leaves
        // the earlier type in force.
        const auto* choice = reinterpret_cast<const KesSongTypeChoice*>(SendToSheet(kKesAskSongType, 0));
        if (choice != nullptr)
            SetChosenType(choice->type, choice->styleName);
    } else {
        if (!OwnStyles())
            ApplyMainStyle();
        // Outside the wizard no type has been chosen, so the rules for type 2 must not apply.
        type_ = 0;
    }
    ColourStyleCombos();
    if (QWidget* heading = GetDlgItem(kStyleHeading))
        heading->setVisible(!IsStyleDocument());
    RefreshRows();
    return CKepPropertyPage::OnSetActive();
}

void CSongTrackPage::ColourStyleCombos()
{
    CVrxTraceScope trace(kFileId, 18);
    for (int row = 0; row < kRowCount; ++row)
        if (CKepValueComboBox* combo = styles_[size_t(row)])
            combo->SetColors(OwnStyles() ? RowText(row) : KepGetSysColor(COLOR_WINDOWTEXT), RowBack(row),
                             KepGetSysColor(COLOR_GRAYTEXT), KepGetSysColor(COLOR_BTNFACE));
}

// AssignStyle lists in changed the parts it altered, and only those get the style's part settings
// applied. With an empty main style name nothing happens, not even a refresh.
void CSongTrackPage::ApplyMainStyle()
{
    CVrxTraceScope trace(kFileId, 19);
    if (settings_ == nullptr)
        return;
    const std::string name = settings_->GetMainStyleName();
    if (name.empty())
        return;
    std::vector<uint16_t> changed;
    settings_->AssignStyle(name, false, changed);
    for (uint16_t id : changed)
        ApplyStylePart(id);
    RefreshRows();
}

// Passes on the notes gathered by Attach for the track's row, or null for a track without a row.
// The settings must be present; the callers check that.
void CSongTrackPage::ApplyStylePart(uint16_t trackId)
{
    CVrxTraceScope trace(kFileId, 20);
    const int row = FindRow(trackId);
    settings_->ApplyStylePart(trackId, Styles(), row >= 0 ? &notes_[size_t(row)] : nullptr);
}

// Reads the check box, not the part list. The two differ between a click and the next CommitRows,
// and that difference is how CommitRows finds parts to add or remove.
bool CSongTrackPage::IsIncluded(int row) const
{
    CVrxTraceScope trace(kFileId, 21);
    const auto* box = qobject_cast<const QAbstractButton*>(GetDlgItem(kRows[size_t(row)].include));
    return box != nullptr && box->isChecked();
}

void CSongTrackPage::SetIncluded(int row, bool on)
{
    CVrxTraceScope trace(kFileId, 22);
    if (auto* box = qobject_cast<QAbstractButton*>(GetDlgItem(kRows[size_t(row)].include)))
        box->setChecked(on);
}

void CSongTrackPage::RefreshRows()
{
    CVrxTraceScope trace(kFileId, 23);
    if (!HasWindow() || settings_ == nullptr)
        return;
    // While this is set, OnIncludeClicked ignores clicks, so that changing the boxes here cannot
    // lead back into a commit.
    refreshing_ = true;
    const CRynSongParts& parts = settings_->GetParts();
    // Starts locked for type 2 or a protected setup. Otherwise it may become locked partway down
    // the rows, so the result depends on the row order.
    bool styleLock = type_ == 2 || setupLocked_;
    const QFont large = VrxGetAppFont(true, true);
    const QFont small = VrxGetAppFont(false, false);
    for (int row = 0; row < kRowCount; ++row) {
        const Row& r = kRows[size_t(row)];
        const RynPartRecord* part = parts.Lookup(r.trackId);
        if (QWidget* box = GetDlgItem(r.include)) {
            qobject_cast<QAbstractButton*>(box)->setChecked(part != nullptr);
            box->setEnabled(!partsLocked_);
        }
        if (QWidget* label = GetDlgItem(r.label)) {
            label->setFont(part != nullptr ? large : small);
            label->setEnabled(!partsLocked_);
        }
        if (CKepComboBox* channel = channels_[size_t(row)]) {
            if (part != nullptr) {
                // findData gives -1 for a channel that is not in the list, which leaves the box
                // empty. CommitRows stores an empty box as no channel.
                channel->setCurrentIndex(channel->findData(int(part->channel)));
                channel->show();
            } else {
                channel->setCurrentIndex(-1);
                channel->hide();
            }
        }
        if (CKepValueComboBox* style = styles_[size_t(row)]) {
            if (part == nullptr || IsStyleDocument()) {
                style->setCurrentIndex(-1);
                style->hide();
            } else {
                style->SetValueText(part->styleName);
                style->show();
                if (styleLock) {
                    style->setEnabled(false);
                } else {
                    style->setEnabled(true);
                    // Without separate styles, the first visible box stays usable and this locks
                    // the ones below it. If the second and sixth rows are the ones shown, the
                    // second can be changed and the sixth only displays the shared name.
                    if (!(OwnStyles() && type_ != 2))
                        styleLock = true;
                }
            }
        }
        if (CKepButton* test = testButtons_[size_t(row)]) {
            test->setVisible(part != nullptr && !IsStyleDocument());
            test->setEnabled(part != nullptr && !part->styleName.empty());
        }
        if (CKepLightButton* lamp = lamps_[size_t(row)]) {
            lamp->setVisible(part != nullptr);
            lamp->SetLit(part != nullptr && (part->stateFlags & RYN_PART_MUTED) != 0);
        }
        // Must follow SetLit above, because it takes its colour from the lamp.
        ColourTestButton(row);
        if (CKepButton* setup = setupButtons_[size_t(row)])
            setup->setVisible(part != nullptr);
    }
    refreshing_ = false;
    // The bands are painted from the check boxes and lamps, so a change in either needs a repaint.
    update();
}

// Uses the same colour choice as paintEvent, so the button blends into its band whether the part
// is muted or not.
void CSongTrackPage::ColourTestButton(int row)
{
    CVrxTraceScope trace(kFileId, 24);
    CKepButton* test = testButtons_[size_t(row)];
    if (test == nullptr)
        return;
    const bool lit = lamps_[size_t(row)] != nullptr && lamps_[size_t(row)]->IsLit();
    test->SetBackground(lit ? rynpart::DisplayColor(kMuteBackground, 0xC0C0C0) : RowBack(row), nullptr, 0, true);
}

// Makes the part list match the controls: it adds newly ticked parts, updates those that stay and
// removes unticked ones. Default links wait for a second pass. Every row is handled, whichever
// control was touched, so all the controls must show valid values when this is called.
void CSongTrackPage::CommitRows()
{
    CVrxTraceScope trace(kFileId, 25);
    if (!HasWindow() || settings_ == nullptr)
        return;
    CRynSongParts& parts = settings_->GetParts();
    const std::string mainStyle = settings_->GetMainStyleName();
    // Counts the ticked rows passed so far, which is the list index where a new part belongs. If
    // rows 1 and 5 are present and row 4 is ticked, the count is 1 on reaching row 4, and the part
    // goes between them.
    int position = 0;
    std::vector<uint16_t> added;
    for (int row = 0; row < kRowCount; ++row) {
        const Row& r = kRows[size_t(row)];
        const bool included = IsIncluded(row);
        const RynPartRecord* part = parts.Lookup(r.trackId);
        if (included && part == nullptr) {
            RynPartRecord record;
            if (kept_[size_t(row)].has_value()) {
                record = *kept_[size_t(row)];
            } else {
                // Called with null, GetLayoutEntry serves only to compare the id; the second call
                // fills in the record for the matching entry.
                for (int i = 0; i < settings_->GetLayoutCount(); ++i)
                    if (settings_->GetLayoutEntry(i, nullptr) == r.trackId)
                        settings_->GetLayoutEntry(i, &record);
            }
            bool styled = false;
            // The chosen or main style replaces even the style of a remembered record, so a part
            // that comes back follows the style in force now.
            if (HoldsAutostyle(r.trackId)) {
                if (type_ == 2)
                    record.styleName = typeStyle_;
                else if (!mainStyle.empty())
                    record.styleName = mainStyle;
                styled = type_ == 2 || !mainStyle.empty();
            }
            // Remembered links may name parts that have since gone, so a returning part starts
            // without any and gets only the defaults from the pass below.
            record.firstLink = record.secondLink = record.linkFlags = 0;
            // The insertion comes before ApplyStylePart, which is given only the track id and so
            // needs the part to be in the settings.
            parts.InsertAt(std::min(position, parts.GetCount()), record);
            added.push_back(r.trackId);
            if (styled && !record.styleName.empty())
                ApplyStylePart(r.trackId);
        } else if (included && lamps_[size_t(row)] != nullptr && channels_[size_t(row)] != nullptr
                   && styles_[size_t(row)] != nullptr) {
            RynPartRecord copy = *part;
            CKepComboBox* channel = channels_[size_t(row)];
            // This branch runs only for rows with a lamp, a channel box and a style box; the other
            // parts stay unchanged once included.
            copy.channel = channel->currentIndex() >= 0 ? uint8_t(channel->currentData().toInt()) : kRynNoChannel;
            // In a style document RefreshRows hides and clears the style box, so reading it would
            // wipe the stored name.
            if (!IsStyleDocument())
                copy.styleName = styles_[size_t(row)]->GetValueText();
            // Changes the mute bit alone and keeps the other state flags.
            copy.stateFlags = lamps_[size_t(row)]->IsLit() ? uint16_t(copy.stateFlags | RYN_PART_MUTED)
                                                          : uint16_t(copy.stateFlags & ~RYN_PART_MUTED);
            parts.SetAt(parts.Find(r.trackId), copy);
        }
        if (included)
            ++position;
        if (!included && part != nullptr) {
            // Kept as it is now, so that including it again before applying loses nothing.
            kept_[size_t(row)] = *part;
            parts.RemoveAt(parts.Find(r.trackId));
        }
    }
    // The default links of the parts taken in, once every part is there. A link table entry
    // also matches a part of the named part's kind, so words taken in before the melody follow
    // a bass or riff part; the default link gives way to the part the table names when that
    // part comes in (words follow the melody, with Show Melody and Snap to Notes).
    int count = 0;
    const RynLinkEntry* table = settings_->GetLinkTable(count);
    // Only newly added parts start this pass, so a commit that adds nothing leaves every link as
    // it was.
    for (const uint16_t id : added) {
        for (int e = 0; e < count; ++e) {
            const RynLinkEntry& entry = table[e];
            if (entry.sourceId != id)
                continue;
            for (int i = 0; i < parts.GetCount(); ++i) {
                RynPartRecord* target = parts.GetAt(i);
                if (target->trackId != entry.targetId && RynTrackKind(target->trackId) != int(entry.targetKind))
                    continue;
                // True only when the link names another part of the same kind as the new one and
                // its flags in this group still equal the table's defaults. A link whose options
                // in the group were changed no longer matches and is kept.
                const auto byKindOnly = [&](uint16_t link, uint16_t group) {
                    return link != 0 && link != id && RynTrackKind(link) == RynTrackKind(id)
                           && (entry.flags & group) != 0 && (target->linkFlags & group) == (entry.flags & group);
                };
                if (byKindOnly(target->firstLink, RYN_LINK1_GROUP)) {
                    target->firstLink = 0;
                    target->linkFlags = uint16_t(target->linkFlags & ~RYN_LINK1_GROUP);
                }
                if (byKindOnly(target->secondLink, RYN_LINK2_GROUP)) {
                    target->secondLink = 0;
                    target->linkFlags = uint16_t(target->linkFlags & ~RYN_LINK2_GROUP);
                }
            }
        }
        // Runs after the weaker links have been cleared, so their places are free for the new
        // part.
        parts.ApplyLinks(table, count, id);
    }
}

// Keeps two rules before committing: the chord and rhythm rows are ticked or unticked together,
// and at least one part remains. A click that would break the second rule is undone, and returns
// before the page is marked as modified.
void CSongTrackPage::OnIncludeClicked(int row, bool fromLabel)
{
    CVrxTraceScope trace(kFileId, 26);
    if (partsLocked_ || refreshing_)
        return;
    // A click on the box has already changed it, while a click on the label has not.
    if (fromLabel)
        SetIncluded(row, !IsIncluded(row));
    int checked = 0;
    for (int i = 0; i < kRowCount; ++i)
        checked += IsIncluded(i) ? 1 : 0;
    const bool on = IsIncluded(row);
    if (row == kChordsRow || row == kRhythmRow) {
        // The count is taken after the click. If only the pair was ticked, unticking one leaves 1,
        // which is its partner, and removing that too would empty the song. With a third part the
        // count is 2, so both may go.
        if (!on && checked == 1) {
            SetIncluded(row, true);
            return;
        }
        SetIncluded(row == kChordsRow ? kRhythmRow : kChordsRow, on);
    } else if (!on && checked == 0) {
        SetIncluded(row, true);
        return;
    }
    SetModified(true);
    CommitRows();
    RefreshRows();
}

void CSongTrackPage::OnChannelChanged(int row)
{
    CVrxTraceScope trace(kFileId, 27);
    (void)row;
    CommitRows();
    SetModified(true);
}

void CSongTrackPage::OnStyleChanged(int row)
{
    CVrxTraceScope trace(kFileId, 28);
    CKepValueComboBox* chosen = styles_[size_t(row)];
    if (chosen == nullptr || settings_ == nullptr)
        return;
    std::vector<uint16_t> affected{kRows[size_t(row)].trackId};
    // With one shared style, the name is copied to the other visible boxes before CommitRows reads
    // them; otherwise the old names would be written back.
    if (!OwnStyles()) {
        const std::string name = chosen->GetValueText();
        for (int other = 0; other < kRowCount; ++other) {
            CKepValueComboBox* combo = styles_[size_t(other)];
            // isVisibleTo ignores whether the page itself is showing and tells only whether the
            // box was hidden. Hidden boxes belong to parts the song does not have.
            if (other == row || combo == nullptr || !combo->isVisibleTo(this))
                continue;
            combo->SetValueText(name);
            affected.push_back(kRows[size_t(other)].trackId);
        }
    }
    // The part list must hold the new style names before ApplyStylePart works from it.
    CommitRows();
    SetModified(true);
    if (settings_->TestStyleFlag(CRynSongSettings::kUpdateTrackSetup)
        || settings_->TestStyleFlag(CRynSongSettings::kUpdateTrackScope)) {
        for (uint16_t id : affected)
            if (settings_->GetParts().Lookup(id) != nullptr)
                ApplyStylePart(id);
        RefreshRows();
    }
    // Asks the sheet to take volume, tempo and staff display values from the main style as well.
    // This is done only when one style serves the whole song.
    if (!OwnStyles() && settings_->TestStyleFlag(CRynSongSettings::kUpdateSongSettings))
        SendToSheet(kKesTakeStyleSettings, 0);
}

// CommitRows takes the mute state from the lamp. The test button and the band are then redrawn,
// since both change colour with it.
void CSongTrackPage::OnMuteClicked(int row)
{
    CVrxTraceScope trace(kFileId, 29);
    CommitRows();
    SetModified(true);
    ColourTestButton(row);
    update();
}

// Opens the part's setup sheet on a copy of its record, with defaults taken from its style, and
// stores the outcome only after OK. The context points at the copy and, for chords, into the part
// list, so the list must not change while the sheet runs.
void CSongTrackPage::OnSetupClicked(int row)
{
    CVrxTraceScope trace(kFileId, 30);
    if (row < 0 || row >= kRowCount) {
        AssertFail(kCheckNoRow);
        return;
    }
    const uint16_t id = kRows[size_t(row)].trackId;
    CRynSongParts& parts = settings_->GetParts();
    const RynPartRecord* part = parts.Lookup(id);
    if (part == nullptr) {
        AssertFail(kCheckNoPart);
        return;
    }
    RynPartRecord edited = *part;
    RynPartContext context;
    context.part = &edited;
    context.linkedRange = parts.GetLinkedRange(id);
    context.values[0] = settings_->GetPartColourId(id);
    context.values[1] = settings_->GetPartShadeId(id);
    context.values[2] = settings_->GetPartIconId(id);
    CKepMidiMap notes;
    notes.Fill(0);
    CRynFormulaSettings* formulas = nullptr;
    const RynPartRecord* stylePart = nullptr;
    // Kind 1 uses the chord types and borrows notes and style from the rhythm part, kind 3 uses
    // the scale types, and kind 6 gets neither notes nor a style. The remaining kinds use their
    // own notes and style.
    const int32_t kind = RynTrackKind(id);
    if (kind == 1) {
        formulas = chords_;
        // OnIncludeClicked ticks this part together with the chords, so it is expected to be
        // present whenever the chords are.
        const RynPartRecord* rhythm = parts.Lookup(0x0200);
        if (rhythm == nullptr) {
            AssertFail(kCheckNoRhythm);
            return;
        }
        context.followerState = &rhythm->controllerState;
        notes = notes_[size_t(kRhythmRow)];
        if (!rhythm->styleName.empty())
            stylePart = RynFindStylePart(Styles(), rhythm->styleName, part->stylePart, kind);
    } else if (kind == 3) {
        formulas = scales_;
    } else if (kind != 6) {
        // The used notes are passed only if the part has a range setting of its own; otherwise the
        // map stays empty.
        if (!part->rangeSetting.IsNull())
            notes = notes_[size_t(row)];
        if (!part->styleName.empty())
            stylePart = RynFindStylePart(Styles(), part->styleName, part->stylePart, kind);
    }
    if (stylePart != nullptr) {
        context.state.Copy(stylePart->controllerState);
        context.record = stylePart->rangeSetting;
    }
    // Events and range are filled in separately, so a style that supplies only one of them still
    // has the other taken from the song's defaults.
    if (context.state.GetCount() == 0)
        settings_->SetDefaultPartEvents(context.state, id);
    if (context.record.IsNull())
        settings_->SetDefaultRange(context.record, id);
    CRynPartSetupSheet sheet(false, false, this);
    sheet.Setup(context, notes, formulas, 0, 0, setupLocked_);
    sheet.DoModal();
    // With a locked setup the sheet can be opened to look at the values, but even OK stores
    // nothing.
    if (sheet.GetResult() != IDOK || setupLocked_)
        return;
    sheet.GetRangeEvents(edited.rangeSetting);
    sheet.GetSetupEvents(edited.controllerState);
    // Formulas belong to the whole song, so they go into the shared chord or scale object and not
    // into the part's record.
    if (formulas != nullptr)
        sheet.GetFormulas(*formulas);
    const int index = parts.Find(id);
    if (index != KEP_NONE)
        parts.SetAt(index, edited);
    SetModified(true);
}

// Plays the part with its style, using the record in the part list and not the controls; this
// works because the channel, style and mute handlers commit at once. It quietly does nothing if
// there is no output, no manager or no matching style part, or if compiling fails.
void CSongTrackPage::OnTestClicked(int row)
{
    CVrxTraceScope trace(kFileId, 31);
    const RynPartRecord* part = settings_ != nullptr ? settings_->GetParts().Lookup(kRows[size_t(row)].trackId) : nullptr;
    if (part == nullptr || !rynpart::HasOutput(true))
        return;
    CRynStyleManager* manager = Styles();
    CRynApp* app = GetRynApp();
    if (manager == nullptr || app == nullptr
        || RynFindStylePart(manager, part->styleName, part->stylePart, RynTrackKind(part->trackId)) == nullptr)
        return;
    auto stream = std::make_unique<CKepMidiStream>();
    if (!manager->CompileStylePart(*stream, part->styleName, part, 0))
        return;
    // Once started, the stream belongs to the app, so the pointer is released without being
    // deleted. If starting fails, the unique_ptr frees it.
    if (app->StartStream(stream.get(), nullptr, 0, true, 0)) {
        stream.release();
        auditioning_ = true;
    }
}

void CSongTrackPage::OnOK()
{
    // An untouched page commits nothing, so merely opening it cannot alter the parts.
    CVrxTraceScope trace(kFileId, 32);
    if (IsModified())
        CommitRows();
    CKepPropertyPage::OnOK();
}

void CSongTrackPage::OnCancel()
{
    CVrxTraceScope trace(kFileId, 33);
    if (CRynApp* app = GetRynApp(); app != nullptr && app->IsStreamActive(false))
        app->CancelStream();
    CKepPropertyPage::OnCancel();
}

// Mute and test ids are checked for zero first, since rows without those controls would otherwise
// match a command with id 0. Channel and style boxes do not come through here; they use their
// activated signals.
bool CSongTrackPage::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 34);
    if (code == BN_CLICKED)
        for (int row = 0; row < kRowCount; ++row) {
            const Row& r = kRows[size_t(row)];
            if (id == r.include) {
                OnIncludeClicked(row, false);
                return true;
            }
            if (r.mute != 0 && id == r.mute) {
                OnMuteClicked(row);
                return true;
            }
            if (id == r.setup) {
                OnSetupClicked(row);
                return true;
            }
            if (r.test != 0 && id == r.test) {
                OnTestClicked(row);
                return true;
            }
        }
    return CKepPropertyPage::OnCommand(id, code, lParam);
}

// A left press on a row label is always consumed, even when the label is disabled, but only an
// enabled one changes the row.
bool CSongTrackPage::eventFilter(QObject* watched, QEvent* event)
{
    CVrxTraceScope trace(kFileId, 35);
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        for (int row = 0; row < kRowCount; ++row)
            if (GetDlgItem(kRows[size_t(row)].label) == watched) {
                if (static_cast<QWidget*>(watched)->isEnabled())
                    OnIncludeClicked(row, true);
                return true;
            }
    return CKepPropertyPage::eventFilter(watched, event);
}

// A band runs from halfway to the label above to halfway to the label below. With centres at 100,
// 124 and 148, the middle band covers 112 to 135. The first and last rows lack a neighbour on one
// side and use half the distance to the one they have, so the first starts at 88.
QRect CSongTrackPage::RowBand(int row) const
{
    CVrxTraceScope trace(kFileId, 36);
    const auto centre = [this](int r) {
        const QWidget* label = GetDlgItem(kRows[size_t(r)].label);
        return label != nullptr ? label->geometry().center().y() : 0;
    };
    const int pitch = row + 1 < kRowCount ? centre(row + 1) - centre(row) : centre(row) - centre(row - 1);
    const int top = row > 0 ? (centre(row - 1) + centre(row)) / 2 : centre(row) - pitch / 2;
    const int bottom = row + 1 < kRowCount ? (centre(row) + centre(row + 1)) / 2 : centre(row) + pitch / 2;
    const QWidget* include = GetDlgItem(kRows[size_t(row)].include);
    const QWidget* setup = setupButtons_[size_t(row)];
    const int left = include != nullptr ? include->geometry().left() - 8 : 4;
    const int right = setup != nullptr ? setup->geometry().left() - 6 : width() - 4;
    // A QRect built from two points includes both corners; the -1 keeps a band from overlapping
    // the first line of the next.
    return QRect(QPoint(left, top), QPoint(right, bottom - 1));
}

void CSongTrackPage::paintEvent(QPaintEvent* event)
{
    CVrxTraceScope trace(kFileId, 37);
    CKepPropertyPage::paintEvent(event);
    if (settings_ == nullptr || !HasWindow())
        return;
    QPainter painter(this);
    int headingBottom = 0;
    int headingRight = width() - 2;
    for (int id : kHeadings)
        if (const QWidget* heading = GetDlgItem(id))
            headingBottom = std::max(headingBottom, heading->geometry().bottom() + 2);
    // Extends the strip to the last heading's right edge or to six pixels short of the page's
    // width, whichever is further right.
    if (const QWidget* setup = GetDlgItem(kHeadings.back()))
        headingRight = std::max(setup->geometry().right(), headingRight - 4);
    painter.fillRect(QRect(QPoint(2, 2), QPoint(headingRight, headingBottom)), Colour(KepGetSysColor(COLOR_BTNSHADOW)));
    // Only ticked rows get a band, and the check box decides, not the part list.
    for (int row = 0; row < kRowCount; ++row) {
        if (!IsIncluded(row))
            continue;
        const bool lit = lamps_[size_t(row)] != nullptr && lamps_[size_t(row)]->IsLit();
        const QRect band = RowBand(row);
        painter.fillRect(band, Colour(lit ? rynpart::DisplayColor(kMuteBackground, 0xC0C0C0) : RowBack(row)));
        painter.setPen(QPen(Qt::black, 1));
        painter.drawRect(band);
    }
}
