/*
 * Runs a property page that edits a set of staff notation settings: a checkable track list with
 * options for the chosen track, and a property grid for the options of the whole staff. Attach
 * must come before the dialog is initialised, since the page works straight on the attached
 * settings object and keeps no working copy. Refresh carries the settings into the controls, and
 * OnCommand carries user changes back and marks the page modified. The loading_ flag parts the two
 * directions, so that filling a control is not taken for an edit. Variant 0 of the settings turns
 * on print mode, which changes a caption, what is enabled and what OK does.
 */
#include "music/printpages/RynStaffPage.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/app/KepApp.h"
#include "framework/controls/KepButton.h"
#include "framework/controls/KepCheckListBox.h"
#include "framework/controls/KepComboBox.h"
#include "framework/controls/KepPropGridCtrl.h"
#include "framework/drawing/KepColors.h"
#include "framework/settings/KepDisplaySettings.h"
#include "framework/windows/KepFileDialog.h"
#include "music/notation/RynStaffSettings.h"
#include "music/song/RynSongSettings.h"
#include "music/songdialogs/RynDialogItems.h"
#include "platform/core/Cp1252.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/UiDefs.h"
#include "platform/ui/VrxApp.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>


namespace {
constexpr uint16_t kFileId = 9290;
constexpr uint16_t kCheckNotAttached = 766;
constexpr uint32_t kIconUp = 5417;
constexpr uint32_t kIconDown = 5413;
constexpr int kStandardRed = 12;
constexpr int32_t kTextShortNotes = 59898; // "Lengthen|Ignore"
constexpr int32_t kTextSizing = 59897;     // "Flexible|Fixed"
constexpr int32_t kTextEnable = 6285;      // "Disable|Enable"
// Row ids count from 1 in the order of these names, so field 0 is row 1 and field 21 is row 22.
// Names that start with a blank are the headings 1, 5, 12 and 18. Adding or moving a name shifts
// the ids used by the kRow constants, OptionValue, SetOption and MakeRow, so all of them must
// change together.
constexpr const char* kRowNames =
    " Processing|Resolution|Short Notes|Octaved Notes| Sizing|Stave Size|#Bar# Sizing|Kerning|Fixed #Bar#s|"
    "Track Spacing|Line Spacing| Figuration|Augmentation Dots|Degree Note Names|Accidentals Context|"
    "Accidentals Spacing|Flag Beaming| Decoration|#Bar# Numbers|#Bar# Dividers|Marker Dividers|Track Titles";
constexpr int kRowCount = 22;
constexpr int kRowResolution = 2;
constexpr int kRowSizing = 7;
constexpr int kRowKerning = 8;
constexpr int kRowFixedBars = 9;

QString Text(const std::string& cp1252)
{
    CVrxTraceScope trace(kFileId, 2);
    return QString::fromStdString(Cp1252ToUtf8(cp1252));
}

QColor ToQColor(KepColor color)
{
    CVrxTraceScope trace(kFileId, 3);
    // Green lies in bits 8 to 15 and blue in bits 16 to 23, so 0x804020 gives green 0x40 and blue
    // 0x80.
    return QColor(int(KepRed(color)), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

bool IsChecked(QWidget* item)
{
    CVrxTraceScope trace(kFileId, 4);
    // The cast to the common button base lets check boxes and radio buttons share this helper; a
    // missing item or another kind of widget reads as unchecked.
    auto* box = qobject_cast<QAbstractButton*>(item);
    return box != nullptr && box->isChecked();
}

void Check(QWidget* item, bool on)
{
    CVrxTraceScope trace(kFileId, 5);
    if (auto* box = qobject_cast<QAbstractButton*>(item))
        box->setChecked(on);
}

void Show(QWidget* item, bool on)
{
    CVrxTraceScope trace(kFileId, 6);
    if (item != nullptr)
        item->setVisible(on);
}

void Enable(QWidget* item, bool on)
{
    CVrxTraceScope trace(kFileId, 7);
    if (item != nullptr)
        item->setEnabled(on);
}

void Fill(QWidget* item, const std::vector<std::string>& texts)
{
    CVrxTraceScope trace(kFileId, 8);
    auto* combo = qobject_cast<QComboBox*>(item);
    if (combo == nullptr)
        return;
    combo->clear();
    for (const std::string& text : texts)
        combo->addItem(Text(" " + text));
}

void Select(QWidget* item, int index)
{
    CVrxTraceScope trace(kFileId, 9);
    if (auto* combo = qobject_cast<QComboBox*>(item))
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

int Selected(QWidget* item)
{
    CVrxTraceScope trace(kFileId, 10);
    auto* combo = qobject_cast<QComboBox*>(item);
    // The result is -1 both for an item that is no combo box and for a combo box without a
    // selection; OnCommand hands either case to the base class.
    return combo != nullptr ? combo->currentIndex() : -1;
}
} // namespace

CRynStaffPage::CRynStaffPage() : CKepPropertyPage(kDialogId, 0)
{
    CVrxTraceScope trace(kFileId, 11);
    // Values and texts are pushed in pairs, so the same position in both vectors belongs to one
    // choice. The value is what the settings store, not the position.
    auto add = [](ValueList& list, int32_t value, std::string text) {
        list.values.push_back(value);
        list.texts.push_back(std::move(text));
    };
    // The stored value is the divisor itself, so "Qtn/16" stores 16 although it stands sixth in
    // the list.
    for (const int divisor : {2, 4, 6, 8, 12, 16, 24})
        add(quant_, divisor, "Qtn/" + std::to_string(divisor));
    add(octaved_, 0, "Ignore");
    add(octaved_, 1, "Show");
    add(octaved_, 2, "Show+Line");
    for (int bars = 1; bars <= 8; ++bars)
        add(staveBars_, bars, std::to_string(bars) + "/Line");
    add(noteNames_, 1, "Simplified");
    add(noteNames_, 2, "Single Symbol");
    add(acciHarm_, 0, "(none)");
    add(acciHarm_, 1, "Chords Only");
    add(acciHarm_, 2, "Scales Only");
    add(acciHarm_, 3, "Chords, Scales");
    add(acciHarm_, 4, "Scales, Chords");
    // Tight is stored as -1, so this option has to stay signed on its way through OptionValue and
    // SetOption.
    add(acciSpace_, -1, "Tight");
    add(acciSpace_, 0, "Normal");
    add(acciSpace_, 1, "Wide");
    add(tailBeam_, 0, "(none)");
    add(tailBeam_, 1, "Sub #Bar#s");
    add(tailBeam_, 2, "Whole #Bar#s");
    add(barNums_, 0, "(none)");
    // The stored values are 0, 2 and 6, with gaps between them, so a list position must not be
    // used in their place.
    add(barNums_, 2, "Above");
    add(barNums_, 6, "Below");
    add(barDiv_, 0, "Single Staves");
    add(barDiv_, 1, "Across Tracks");
    add(barDiv_, 2, "Across System");
    add(partTitles_, 0, "(none)");
    add(partTitles_, 1, "Long (All)");
    add(partTitles_, 2, "Long (First)");
    add(partTitles_, 3, "Short (All)");
    add(partTitles_, 4, "Short (First)");
    add(partTitles_, 5, "Long/Short");
    list_ = new CKepCheckListBox;
    grid_ = new CKepPropGridCtrl;
}

CRynStaffPage::~CRynStaffPage()
{
    CVrxTraceScope trace(kFileId, 12);
    // Without a parent the widget never got a place in the form and no other widget will delete
    // it. With a parent, Qt's ownership applies, and deleting it here as well would be wrong.
    if (list_ != nullptr && list_->parent() == nullptr)
        delete list_;
    if (grid_ != nullptr && grid_->parent() == nullptr)
        delete grid_;
}

uint16_t CRynStaffPage::Attach(CRynStaffSettings* settings, const CRynSongSettings* song,
                               const CKepDisplaySettings* display)
{
    CVrxTraceScope trace(kFileId, 13);
    // The three pointers are kept, not the objects' contents, so the objects must outlive the
    // page's use of them. The display may be null, in which case the tracks keep the standard
    // colour.
    settings_ = settings;
    song_ = song;
    display_ = display;
    // Null settings give no print mode, although the method then returns 0 just as it does for
    // variant 0.
    printMode_ = settings_ != nullptr && settings_->GetVariant() == 0;
    // The printout and the song's settings have help topics of their own.
    SetHelp(kDialogId, printMode_ ? 1 : 0);
    return settings_ != nullptr ? settings_->GetVariant() : 0;
}

std::string CRynStaffPage::Expand(const std::string& text) const
{
    CVrxTraceScope trace(kFileId, 14);
    if (const CKepApp* app = KepGetApp())
        return app->ExpandPlaceholders(text);
    std::string out = text;
    // The fallback without an application turns "Whole #Bar#s" into "Whole Bars". The search goes
    // on from the replaced place, and as "Bar" holds no marker the loop comes to an end.
    for (size_t at = out.find("#Bar#"); at != std::string::npos; at = out.find("#Bar#", at))
        out.replace(at, 5, "Bar");
    return out;
}

bool CRynStaffPage::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 1);
    CKepPropertyPage::OnInitDialog();
    // Everything below reads the settings and the song, so without them the form stays as it was
    // loaded. OnCommand and OnSetActive check the settings again for the same reason.
    if (settings_ == nullptr || song_ == nullptr) {
        AssertFail(kCheckNotAttached);
        return true;
    }
    // The arrows show on the buttons; their texts are the tips.
    KepSetupButtons(this, moveButtons_, {kMoveUp, kMoveDown}, {kIconUp, kIconDown}, 16, 16);
    AddToolTips({kMoveUp, kMoveDown});
    if (auto* box = qobject_cast<QAbstractButton*>(GetDlgItem(kUseSong))) {
        const std::string text = Utf8ToCp1252(box->text().toStdString());
        // The form's text holds both captions: field 0 is for print mode, field 1 for the other.
        // The same box then edits m_useSong or m_multiLine, as Refresh and OnCommand show.
        box->setText(Text(KepField(text, printMode_ ? 0 : 1)));
    }
    if (auto* label = qobject_cast<QLabel*>(GetDlgItem(kActiveLabel)))
        labelTemplate_ = Utf8ToCp1252(label->text().toStdString());
    // The track list takes the form's place for it.
    if (KepReplaceDlgItem(this, kTrackList, list_)) {
        // The tracks are listed in the large bold interface font.
        list_->setFont(VrxGetAppFont(true, true));
        QObject::connect(list_, &QListWidget::currentRowChanged, list_, [this] {
            // FillTrackList and MoveTrack change the current row while loading_ is set and bring
            // the options up to date themselves, so the handler stays out of their way.
            if (!loading_) {
                ShowTrackOptions();
                UpdateEnabling();
            }
        });
    }
    // The per-track lists are the page's own, painted in the chosen track's colour.
    for (const int id : {kClef, kLegers, kFit, kSlash})
        RynOwnComboBox(this, id, GetStandardColor(0));
    // The order of the items in these four lists is the stored value, in part with an offset: clef
    // and slash store the index, legers the index less 1, fit the index plus 1. Reordering the
    // texts would change the meaning of saved settings.
    Fill(GetDlgItem(kClef), {"(auto)", "Grand", "Treble", "Bass"});
    std::vector<std::string> legers {"(auto)"};
    for (int lines = 0; lines <= 6; ++lines)
        legers.push_back(std::to_string(lines) + " Lines");
    Fill(GetDlgItem(kLegers), legers);
    Fill(GetDlgItem(kFit), {"Compress", "Shift", "Both"});
    Fill(GetDlgItem(kSlash), {"(none)", "If Specified", "If Inversion"});
    for (int i = 0; i < kRowCount; ++i)
        rowNames_.push_back(Expand(KepField(kRowNames, i)));
    // Of the value lists only this one has texts with the bar marker. It has to be expanded before
    // Refresh, since the grid rows point at these texts.
    for (ValueList* list : {&tailBeam_})
        for (std::string& text : list->texts)
            text = Expand(text);
    if (grid_->CreateFromItem(this, kGrid)) {
        grid_->SetColors(KepGetSysColor(COLOR_WINDOWTEXT), KepGetSysColor(COLOR_BTNFACE), true,
                         KepGetSysColor(COLOR_WINDOWTEXT), KepGetSysColor(COLOR_WINDOW),
                         KepGetSysColor(COLOR_HIGHLIGHTTEXT), KepGetSysColor(COLOR_BTNSHADOW), false, true,
                         KepGetSysColor(COLOR_BTNFACE), KepGetSysColor(COLOR_BTNFACE));
        grid_->Reset(18, 16, 2);
    }
    Refresh();
    return true;
}

void CRynStaffPage::Refresh()
{
    CVrxTraceScope trace(kFileId, 15);
    // From here until the flag is cleared OnCommand leaves notices to the base class, so setting
    // the checks and the current row does not write to the settings.
    loading_ = true;
    // The list comes first because it sets the current row, which ShowTrackOptions and later
    // UpdateEnabling read. The count also needs the finished checks.
    FillTrackList();
    ShowTrackOptions();
    FillOptionsGrid();
    Check(GetDlgItem(kUseSong), printMode_ ? settings_->m_useSong : settings_->m_multiLine);
    Check(GetDlgItem(kTrackColor), settings_->m_trackColor);
    loading_ = false;
    UpdateEnabling();
    UpdateActiveCount();
}

void CRynStaffPage::FillTrackList()
{
    CVrxTraceScope trace(kFileId, 16);
    list_->clear();
    // Tracks only the song's layout knows stand in the small normal interface font.
    const QFont small = VrxGetAppFont(false, false);
    for (int i = 0; i < settings_->GetItemCount(); ++i) {
        const StaffTrackItem& item = settings_->GetItem(i);
        std::string name;
        KepColor colour = GetStandardColor(0);
        bool listed = true;
        bool minor = false;
        // Track id 0 is the controls entry and is listed whether or not the song has tracks. Other
        // ids are looked up among the song's parts, then in its layout, and an id found in neither
        // gets no entry.
        if (item.trackId == 0) {
            name = "Controls";
        } else if (const RynPartRecord* part = song_->GetParts().Lookup(item.trackId)) {
            name = part->name;
            if (display_ != nullptr)
                colour = display_->GetColor(song_->GetPartColourId(item.trackId));
        } else if (const int layout = song_->HasTrackLayout() ? song_->FindLayoutTrack(item.trackId) : KEP_NONE;
                   layout != KEP_NONE) {
            RynPartRecord record;
            song_->GetLayoutEntry(layout, &record);
            name = record.name;
            colour = KepGetSysColor(COLOR_GRAYTEXT);
            minor = true;
        } else {
            listed = false;
        }
        if (!listed)
            continue;
        const int entry = list_->AddString(" " + name);
        // Skipped items make entry numbers differ from item numbers, so each entry carries its
        // track id. If the second of three items is unknown, entry 1 stands for item 2, and
        // ItemOfEntry finds it by this id.
        list_->SetItemData(entry, item.trackId);
        list_->SetCheck(entry, item.active ? 1 : 0);
        list_->SetItemColor(entry, colour);
        if (minor)
            list_->SetItemFonts(entry, &small, &small);
    }
    if (list_->count() > 0)
        list_->setCurrentRow(0);
}

int CRynStaffPage::ItemOfEntry(int entry) const
{
    CVrxTraceScope trace(kFileId, 17);
    // An empty list has current row -1, which ends here, so callers can pass currentRow()
    // unchecked.
    if (entry < 0 || entry >= list_->count())
        return KEP_NONE;
    return settings_->FindItem(uint16_t(list_->GetItemData(entry)));
}

void CRynStaffPage::ShowTrackOptions()
{
    CVrxTraceScope trace(kFileId, 18);
    const int entry = list_->currentRow();
    const int index = ItemOfEntry(entry);
    // Kind 5 stands in when no item is chosen. It belongs to none of the groups below, so all the
    // per-track controls are hidden.
    const int kind = index != KEP_NONE ? RynTrackKind(settings_->GetItem(index).trackId) : 5;
    const bool control = index != KEP_NONE && kind == 0;
    const bool text = kind == 1 || kind == 3 || kind == 6;
    const bool notes = kind == 2 || kind == 4;
    for (const int id : {kVolume, kTempo, kMarkers})
        Show(GetDlgItem(id), control);
    for (const int id : {kFit, kFitLabel, kSlash, kSlashLabel})
        Show(GetDlgItem(id), text);
    for (const int id : {kClef, kClefLabel, kLegers, kLegersLabel})
        Show(GetDlgItem(id), notes);
    if (index == KEP_NONE)
        return;
    // Refresh calls this with the flag already set, so the old value is put back at the end.
    // Clearing it outright would end the caller's protection too early.
    const bool was = loading_;
    loading_ = true;
    const StaffTrackItem& item = settings_->GetItem(index);
    if (control) {
        Check(GetDlgItem(kVolume), (item.controlFlags & 1) != 0);
        Check(GetDlgItem(kTempo), (item.controlFlags & 2) != 0);
        Check(GetDlgItem(kMarkers), (item.controlFlags & 4) != 0);
    } else if (text) {
        // Fit is stored from 1, so a stored 3 selects index 2, "Both", and a stored 0 leaves the
        // combo box blank.
        Select(GetDlgItem(kFit), int(item.fit) - 1);
        // Slash applies to kind 1 only; for kinds 3 and 6 the box stays visible but blank, and
        // UpdateEnabling disables it.
        Select(GetDlgItem(kSlash), kind == 1 ? int(item.slash) : -1);
    } else if (notes) {
        Select(GetDlgItem(kClef), int(item.clef));
        // A stored -1 selects "(auto)" at index 0, and 2 selects "2 Lines" at index 3. OnCommand
        // takes the 1 off again.
        Select(GetDlgItem(kLegers), int(item.legers) + 1);
    }
    // The combos speak in the track's colour on the window colour; disabled, in button shadow
    // on button face.
    const KepColor colour = list_->GetItemColor(entry);
    for (const int id : {kClef, kLegers, kFit, kSlash}) {
        if (auto* combo = dynamic_cast<CKepComboBox*>(GetDlgItem(id)))
            combo->SetColors(colour, KepGetSysColor(COLOR_WINDOW), KepGetSysColor(COLOR_BTNSHADOW),
                             KepGetSysColor(COLOR_BTNFACE));
    }
    loading_ = was;
}

int32_t CRynStaffPage::OptionValue(int id) const
{
    CVrxTraceScope trace(kFileId, 19);
    const CRynStaffSettings& s = *settings_;
    // The cases are row ids. Headings have no setting behind them and give 0. SetOption must have
    // the same ids, or a row would show one field and change another.
    switch (id) {
    case 2: return s.m_quant;
    case 3: return s.m_ignoreShort ? 1 : 0;
    case 4: return s.m_octavedNotes;
    case 6: return s.m_staveSize;
    case 7: return s.m_fixedBars ? 1 : 0;
    case 8: return s.m_kerning;
    case 9: return s.m_staveBars;
    case 10: return s.m_partGap;
    case 11: return s.m_lineGap;
    case 13: return s.m_permitDotted ? 1 : 0;
    case 14: return s.m_noteNames;
    case 15: return s.m_acciHarm;
    case 16: return s.m_acciSpace;
    case 17: return s.m_tailBeam;
    case 19: return s.m_showBarNum;
    case 20: return s.m_barDiv;
    case 21: return s.m_sectBreaks ? 1 : 0;
    case 22: return s.m_partTitles;
    default: return 0;
    }
}

void CRynStaffPage::SetOption(int id, int32_t value)
{
    CVrxTraceScope trace(kFileId, 20);
    CRynStaffSettings& s = *settings_;
    switch (id) {
    case 2: s.m_quant = value; break;
    case 3: s.m_ignoreShort = value != 0; break;
    // Fields of 16 bits get an explicit cast; those that can be negative or hold a percentage take
    // the value whole.
    case 4: s.m_octavedNotes = uint16_t(value); break;
    case 6: s.m_staveSize = value; break;
    case 7: s.m_fixedBars = value != 0; break;
    case 8: s.m_kerning = value; break;
    case 9: s.m_staveBars = value; break;
    case 10: s.m_partGap = value; break;
    case 11: s.m_lineGap = value; break;
    case 13: s.m_permitDotted = value != 0; break;
    case 14: s.m_noteNames = uint16_t(value); break;
    case 15: s.m_acciHarm = uint16_t(value); break;
    case 16: s.m_acciSpace = value; break;
    case 17: s.m_tailBeam = uint16_t(value); break;
    case 19: s.m_showBarNum = uint16_t(value); break;
    case 20: s.m_barDiv = uint16_t(value); break;
    case 21: s.m_sectBreaks = value != 0; break;
    case 22: s.m_partTitles = uint16_t(value); break;
    default: break;
    }
}

CKepPropRow CRynStaffPage::MakeRow(int id) const
{
    CVrxTraceScope trace(kFileId, 21);
    CKepPropRow row;
    row.id = id;
    // Id 22 needs at least 22 names and reads index 21. Before OnInitDialog has filled the names,
    // the row is built with an empty one.
    row.name = rowNames_.size() >= size_t(id) ? rowNames_[size_t(id - 1)] : std::string();
    auto list = [&row](const ValueList& values) {
        row.type = KEP_ROW_LIST;
        // The row points into the page's own list and copies nothing, so the lists must not be
        // destroyed or refilled while a grid row uses them.
        row.values = &values.values;
        row.texts = &values.texts;
    };
    auto percent = [&row] {
        row.type = KEP_ROW_INTEGER;
        row.minimum = 25;
        row.maximum = 400;
        row.suffix = "%";
    };
    // The parameter is the id of a string with two texts, the first for value 0 and the second for
    // 1, which is how OptionValue reports the yes/no fields.
    auto choice = [&row](int32_t text) {
        row.type = KEP_ROW_SWITCH;
        row.parameter = text;
    };
    switch (id) {
    case 1: case 5: case 12: case 18: row.type = KEP_ROW_HEADING; break;
    case 2: list(quant_); break;
    case 3: choice(kTextShortNotes); break;
    case 4: list(octaved_); break;
    case 6: case 8: case 10: case 11: percent(); break;
    case 7: choice(kTextSizing); break;
    case 9: list(staveBars_); break;
    case 13: case 21: choice(kTextEnable); break;
    case 14: list(noteNames_); break;
    case 15: list(acciHarm_); break;
    case 16: list(acciSpace_); break;
    case 17: list(tailBeam_); break;
    case 19: list(barNums_); break;
    case 20: list(barDiv_); break;
    case 22: list(partTitles_); break;
    default: break;
    }
    return row;
}

void CRynStaffPage::FillOptionsGrid()
{
    CVrxTraceScope trace(kFileId, 22);
    grid_->RemoveAllRows();
    for (int id = 1; id <= kRowCount; ++id) {
        // Kerning goes with flexible bars and the bars per line with fixed ones, so one of rows 8
        // and 9 is left out and the grid gets 21 of the 22 rows.
        if ((id == kRowFixedBars && !settings_->m_fixedBars) || (id == kRowKerning && settings_->m_fixedBars))
            continue;
        grid_->AddRow(MakeRow(id), OptionValue(id), false);
    }
}

void CRynStaffPage::OnGridValueChanged()
{
    CVrxTraceScope trace(kFileId, 23);
    const int row = grid_->GetCurrentRow();
    if (row == KEP_NONE || row < 0 || grid_->IsValueUnset(row))
        return;
    const int id = grid_->GetRowId(row);
    // The value is stored before the rows are exchanged, because the code below reads the new
    // m_fixedBars.
    SetOption(id, grid_->GetValue(row));
    // After a change to fixed bars m_fixedBars is true, so row 8 is looked up, removed, and row 9
    // put in at the same position. Changing only this row spares a full refill of the grid.
    if (id == kRowSizing) {
        // The sizing row in force takes the place of the other.
        const int from = grid_->FindRow(settings_->m_fixedBars ? kRowKerning : kRowFixedBars);
        const int to = settings_->m_fixedBars ? kRowFixedBars : kRowKerning;
        if (from != KEP_NONE && from >= 0) {
            grid_->RemoveRow(from);
            grid_->InsertRow(from, MakeRow(to), OptionValue(to), false);
        }
    }
    SetModified(true);
}

void CRynStaffPage::OnGridTab(uint16_t code)
{
    CVrxTraceScope trace(kFileId, 24);
    // Leaving upwards goes back and leaving downwards goes forward; for Tab the Shift key decides.
    bool backward = code == KEP_GN_UPOUT;
    if (code == KEP_GN_TABOUT)
        backward = (QApplication::keyboardModifiers() & Qt::ShiftModifier) != 0;
    grid_->BeginEdit(KEP_NONE);
    QWidget* next = backward ? grid_->previousInFocusChain() : grid_->nextInFocusChain();
    // Qt's focus chain is a ring, so reaching the grid again means that no other control can take
    // the focus; the loop stops there and the focus stays. The grid's own child widgets are passed
    // over too.
    while (next != nullptr && next != grid_ &&
           (!next->isVisible() || !next->isEnabled() || !(next->focusPolicy() & Qt::TabFocus) ||
            grid_->isAncestorOf(next)))
        next = backward ? next->previousInFocusChain() : next->nextInFocusChain();
    if (next != nullptr && next != grid_)
        next->setFocus(backward ? Qt::BacktabFocusReason : Qt::TabFocusReason);
}

void CRynStaffPage::UpdateEnabling()
{
    CVrxTraceScope trace(kFileId, 25);
    // In print mode the page can follow the song's settings, and its own options are then
    // disabled. The kUseSong box is not among the disabled items, as it is the way back out of
    // this state.
    const bool locked = printMode_ && settings_->IsUsingSong();
    const int index = ItemOfEntry(list_->currentRow());
    const bool chord = index != KEP_NONE && RynTrackKind(settings_->GetItem(index).trackId) == 1;
    for (const int id : {kClef, kClefLabel, kLegers, kLegersLabel, kFit, kFitLabel, kVolume, kTempo, kMarkers})
        Enable(GetDlgItem(id), !locked);
    Enable(GetDlgItem(kSlash), !locked && chord);
    Enable(GetDlgItem(kSlashLabel), !locked && chord);
    Enable(grid_, !locked);
    // Order and checks of the tracks can be changed in print mode only. They stay open there even
    // while the other options are locked.
    Enable(GetDlgItem(kMoveUp), printMode_);
    Enable(GetDlgItem(kMoveDown), printMode_);
    for (int entry = 0; entry < list_->count(); ++entry)
        list_->EnableItem(entry, printMode_);
}

bool CRynStaffPage::IsCounted(uint16_t trackId) const
{
    CVrxTraceScope trace(kFileId, 26);
    // Tracks known only from the song's layout are listed but not counted. With the controls
    // entry, three parts and one such track all checked, the count is 4.
    return trackId == 0 || song_->GetParts().Lookup(trackId) != nullptr;
}

void CRynStaffPage::UpdateActiveCount()
{
    CVrxTraceScope trace(kFileId, 27);
    activeCount_ = 0;
    for (int entry = 0; entry < list_->count(); ++entry)
        if (list_->GetCheck(entry) != 0 && IsCounted(uint16_t(list_->GetItemData(entry))))
            ++activeCount_;
    // The template is the form's own text; only its number is filled in, never as a format.
    std::string label = labelTemplate_.find("%d") != std::string::npos ? labelTemplate_ : std::string("%d Active");
    label.replace(label.find("%d"), 2, std::to_string(activeCount_));
    if (auto* item = qobject_cast<QLabel*>(GetDlgItem(kActiveLabel))) {
        item->setText(Text(label));
        QPalette palette = item->palette();
        // The normal colour is taken from the application's palette, since the label's own may
        // still hold the red of an earlier zero count.
        palette.setColor(QPalette::WindowText, activeCount_ == 0 ? ToQColor(GetStandardColor(kStandardRed))
                                                                 : QApplication::palette().color(QPalette::WindowText));
        item->setPalette(palette);
    }
}

void CRynStaffPage::OnChecksChanged()
{
    CVrxTraceScope trace(kFileId, 28);
    // The notice is not asked which entry changed, so all checks are written back. Items without
    // an entry keep their active state.
    for (int entry = 0; entry < list_->count(); ++entry) {
        const int index = ItemOfEntry(entry);
        if (index != KEP_NONE)
            settings_->SetItemActive(index, list_->GetCheck(entry) != 0);
    }
    UpdateActiveCount();
    SetModified(true);
}

void CRynStaffPage::MoveTrack(bool up)
{
    CVrxTraceScope trace(kFileId, 29);
    const int entry = list_->currentRow();
    const int index = ItemOfEntry(entry);
    const int neighbour = up ? entry - 1 : entry + 1;
    if (index == KEP_NONE || neighbour < 0 || neighbour >= list_->count())
        return;
    // Items without an entry stay where they are: the item swaps places with the neighbour's item.
    const int other = ItemOfEntry(neighbour);
    bool moved = false;
    int at = index;
    // MoveItem goes one place at a time, and items without an entry may lie between. With the item
    // at 5 and the neighbour's at 2, three steps up bring it to 2. A refused step ends the loop.
    while (at != other && settings_->MoveItem(at, up)) {
        at += up ? -1 : 1;
        moved = true;
    }
    // When not even one step succeeded, the list is left alone and the page is not marked
    // modified.
    if (!moved)
        return;
    SetModified(true);
    // The list now follows the settings. The row handler is held off during the move and its two
    // calls are made once afterwards, when entry and item agree again. The moved track stays
    // selected, so repeated clicks carry it on.
    loading_ = true;
    list_->MoveItem(entry, up);
    list_->setCurrentRow(neighbour);
    loading_ = false;
    ShowTrackOptions();
    UpdateEnabling();
}

void CRynStaffPage::OnReset()
{
    CVrxTraceScope trace(kFileId, 30);
    settings_->SetDefaults();
    // The defaults can affect any control, so the whole page is refilled; this also moves the
    // selection to the first track.
    Refresh();
    SetModified(true);
}

bool CRynStaffPage::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 31);
    // Notices that arrive while the page fills its own controls go to the base class only, and so
    // do all notices when no settings are attached.
    if (loading_ || settings_ == nullptr)
        return CKepPropertyPage::OnCommand(id, code, lParam);
    if (id == kTrackList && code == KEP_CLN_CHECKCHANGE) {
        OnChecksChanged();
        return true;
    }
    if (id == kGrid) {
        if (code == KEP_GN_CHANGED)
            OnGridValueChanged();
        else if (code == KEP_GN_TABOUT || code == KEP_GN_UPOUT || code == KEP_GN_DOWNOUT)
            OnGridTab(code);
        return true;
    }
    const int index = ItemOfEntry(list_->currentRow());
    if (code == CBN_SELCHANGE && index != KEP_NONE) {
        const int chosen = Selected(GetDlgItem(id));
        if (chosen < 0)
            return CKepPropertyPage::OnCommand(id, code, lParam);
        switch (id) {
        case kClef: settings_->SetItemClef(index, uint16_t(chosen)); break;
        // Undoes the offset of ShowTrackOptions: "(auto)" at index 0 is stored as -1, "2 Lines" at
        // index 3 as 2.
        case kLegers: settings_->SetItemLegers(index, chosen - 1); break;
        case kFit: settings_->SetItemFit(index, uint16_t(chosen + 1)); break;
        case kSlash: settings_->SetItemSlash(index, uint16_t(chosen)); break;
        default: return CKepPropertyPage::OnCommand(id, code, lParam);
        }
        SetModified(true);
        return true;
    }
    if (code != BN_CLICKED)
        return CKepPropertyPage::OnCommand(id, code, lParam);
    switch (id) {
    case kVolume:
    case kTempo:
    case kMarkers:
        if (index != KEP_NONE)
            settings_->SetItemControlFlags(index, uint16_t((IsChecked(GetDlgItem(kVolume)) ? 1 : 0) |
                                                           (IsChecked(GetDlgItem(kTempo)) ? 2 : 0) |
                                                           (IsChecked(GetDlgItem(kMarkers)) ? 4 : 0)));
        break;
    case kUseSong:
        if (printMode_) {
            settings_->m_useSong = IsChecked(GetDlgItem(kUseSong));
            // The lock depends on this box, so the other controls must be enabled or disabled at
            // once.
            UpdateEnabling();
        } else {
            settings_->m_multiLine = IsChecked(GetDlgItem(kUseSong));
        }
        break;
    case kTrackColor:
        settings_->m_trackColor = IsChecked(GetDlgItem(kTrackColor));
        break;
    case kMoveUp:
    case kMoveDown:
        MoveTrack(id == kMoveUp);
        // Returns ahead of the shared SetModified below, because MoveTrack marks the page itself,
        // and only if something moved.
        return true;
    case kReset:
        OnReset();
        return true;
    default:
        return CKepPropertyPage::OnCommand(id, code, lParam);
    }
    SetModified(true);
    return true;
}

bool CRynStaffPage::OnSetActive()
{
    CVrxTraceScope trace(kFileId, 32);
    // Brings the resolution row in line with m_quant each time the page is shown; the other rows
    // keep what they display until the next Refresh. The checks cover a page whose grid has not
    // been filled.
    if (settings_ != nullptr && grid_->GetRowCount() > 0 && grid_->FindRow(kRowResolution) != KEP_NONE)
        grid_->SetValueById(kRowResolution, settings_->m_quant);
    return true;
}

void CRynStaffPage::OnOK()
{
    CVrxTraceScope trace(kFileId, 33);
    // The edits are already in the settings object by now. Only a changed page in print mode needs
    // the application to act on them, so in the other mode no command is posted.
    if (!IsModified() || !printMode_)
        return;
    if (CKepApp* app = KepGetApp())
        app->PostAppCommand(kApplyCommand, false);
}
