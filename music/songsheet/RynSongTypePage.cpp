/*
 * Lets the user pick the kind of song in an icon list and fill in the matching rows of a property
 * grid. The grid is rebuilt from m_choices when the kind changes, and edits flow back into
 * m_choices through StoreValues, so the rows on show and m_choices.songType must agree. Choosing a
 * style also creates that style's parts in the working song settings straight away. Leaving the
 * page with Next resets those settings and then applies style, pickup and meter to them in a fixed
 * order. Setup has to run before the dialog is initialised, because the first rows are built from
 * the choices it prepares.
 */
#include "music/songsheet/RynSongTypePage.h"

#include "common/VrxTraceScope.h"
#include "framework/controls/KepButton.h"
#include "framework/controls/KepDrawItem.h"
#include "framework/controls/KepListBox.h"
#include "framework/controls/KepPropGridCtrl.h"
#include "framework/drawing/KepAppIcon.h"
#include "framework/drawing/KepThemeXP.h"
#include "framework/foundation/KepMidiStream.h"
#include "framework/settings/KepGeneralSettings.h"
#include "music/app/RynApp.h"
#include "music/compiler/RynStyle.h"
#include "music/services/RynStyleManager.h"
#include "music/settings/RynConfigManager.h"
#include "music/song/RynSongSettings.h"
#include "music/songdialogs/RynDialogItems.h"
#include "music/songdialogs/RynPartPageSupport.h"
#include "music/songdialogs/SongDialogText.h"
#include "music/songsheet/SongPageSupport.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/ui/UiDefs.h"

#include <QPainter>

#include <memory>

namespace {
constexpr uint16_t kFileId = 2191;
constexpr int kTypeNames = 10418;
constexpr int kRowLabels = 10420;
constexpr int kSubstyleNames = 10421;
constexpr int kLengthSuffix = 10336;
constexpr int kNoStyles = 10422;
constexpr int kItemDefaultStyle = 216;
// Indexed by list position, which is the song type minus 1, so the order must follow Standard,
// Autostyle, New Style.
constexpr uint32_t kTypeIcons[] = { 9544, 9543, 9545 };
constexpr uint32_t kTestIcon = 5385;

// The row ids for each song type, in display order. StoreValues reads back the same sets, so a row
// added or removed here needs the matching change there.
constexpr int32_t kStandardRows[] = { 101, 102, 103 };
constexpr int32_t kAutostyleRows[] = { 112, 101, 102, 103 };
constexpr int32_t kNewStyleRows[] = { 104, 101, 105, 106, 107, 108, 109, 110, 111 };

// The settings chain is checked link by link, so without an application, configuration or general
// settings the result is simply an empty name.
std::string DefaultStyleOption()
{
    CVrxTraceScope trace(kFileId, 11);
    const CRynApp* app = GetRynApp();
    const CRynConfigManager* store = app != nullptr ? app->GetMusicConfig() : nullptr;
    const CKepGeneralSettings* general = store != nullptr ? store->GetGeneralSettings() : nullptr;
    return general != nullptr ? general->GetString(kItemDefaultStyle) : std::string();
}

// Uses the icon provider shared by the controls when one is set, and otherwise loads the icons
// from the resources by id.
CKepIconListBox* MakeTypeList()
{
    CVrxTraceScope trace(kFileId, 12);
    if (KepIconProvider* icons = CKepCtrl::Icons())
        return new CKepIconListBox(icons);
    return new CKepIconListBox([](uint32_t id) { return KepIconFromResource(id); });
}
} // namespace

// Without a style manager argument the application's is used, and m_styles stays null if there is
// no application either. Both controls are created without a parent here and join the page in
// OnInitDialog.
CRynSongTypePage::CRynSongTypePage(CRynStyleManager* styles)
    : CKepPropertyPage(kDialogId, 0)
{
    CVrxTraceScope trace(kFileId, 1);
    if (styles == nullptr) {
        const CRynApp* app = GetRynApp();
        styles = app != nullptr ? app->GetStyleManager() : nullptr;
    }
    m_styles = styles;
    m_types = MakeTypeList();
    m_grid = new CKepPropGridCtrl;
    BuildLists();
}

CRynSongTypePage::~CRynSongTypePage()
{
    CVrxTraceScope trace(kFileId, 13);
    StopPreview();
    // A control that was placed on the page has a parent, and Qt deletes it with that parent. One
    // that never got that far, for example because the dialog was never initialised, still belongs
    // to this object and is deleted here.
    for (QWidget* control : std::initializer_list<QWidget*> { m_types, m_grid })
        if (control->parent() == nullptr)
            delete control;
}

// The lists are members because the grid rows are given pointers to them in AddRow, so they must
// outlive the rows. The style list is filled once, at construction, and styles added later do not
// appear in it.
void CRynSongTypePage::BuildLists()
{
    CVrxTraceScope trace(kFileId, 14);
    rynsong::FillMeters(false, m_meterValues, m_meterTexts);
    rynsong::FillMeters(true, m_optionalMeterValues, m_optionalMeterTexts);
    rynpart::FillChoices(RynDialogText(kSubstyleNames), 1, m_substyleValues, m_substyleTexts);
    rynsong::FillBarCounts({ 1, 2, 4, 8 }, m_mainValues, m_mainTexts);
    // Shared by the pickup, fill, intro and ending rows, where 0 bars is a valid choice. The main
    // part's list above starts at 1.
    rynsong::FillBarCounts({ 0, 1, 2 }, m_shortValues, m_shortTexts);
    m_styleValues.clear();
    m_styleTexts.clear();
    if (m_styles != nullptr)
        m_styles->FillStyleList(m_styleValues, m_styleTexts, false);
}

// Keeps the settings pointer without taking ownership, so the settings must outlive their use by
// this page. The grid is not rebuilt here, so a call after OnInitDialog would leave the old values
// on show.
void CRynSongTypePage::Setup(CRynSongSettings* settings)
{
    CVrxTraceScope trace(kFileId, 2);
    m_settings = settings;
    m_choices = RynSongTypeChoices();
    if (m_styles != nullptr)
        m_choices.styleName = m_styles->GetValidStyleName(DefaultStyleOption().c_str());
}

bool CRynSongTypePage::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 3);
    CKepPropertyPage::OnInitDialog();
    // Tells the sheet the starting type, since OnTypeChange reports later changes only.
    SendToSheet(kTypeNotice, m_choices.songType);
    if (RynReplaceItem(m_types, this, kTypeList)) {
        const std::string names = RynDialogText(kTypeNames);
        for (int i = 0; i < 3; ++i)
            m_types->AddItem(RynTextField(names, i), kTypeIcons[i]);
        // Selected before the signal is connected. The other way round, this first selection would
        // run OnTypeChange and mark the page as modified before the user did anything.
        m_types->setCurrentRow(m_choices.songType - 1);
        connect(m_types, &QListWidget::currentRowChanged, this, [this] { OnTypeChange(); });
    }
    if (m_grid->CreateFromItem(this, kGrid)) {
        m_grid->Reset(16, 18, 2);
        // The full area from the dialog layout, kept as the fixed base for PlaceGrid.
        m_gridRect = m_grid->geometry();
        m_boldFont = rynsong::BoldOf(m_grid->GetValueFont());
    }
    if (QWidget* button = GetDlgItem(kTestStyle))
        m_buttonHeight = button->height();
    rynpart::SetupButtons(this, m_buttons, { kTestStyle }, { kTestIcon });
    // The button's own text, shown in the page's font.
    AddToolTips({ kTestStyle });
    if (QWidget* button = GetDlgItem(kTestStyle))
        button->setEnabled(!m_styleValues.empty());
    PlaceGrid();
    BuildRows();
    return true;
}

// Makes room for the test button above the grid, which is shown for an autostyle song. The place
// is worked out from m_gridRect and not from the current geometry, so switching types back and
// forth does not add up. With a top of 40 and a button height of 23 the grid starts at 63; setTop
// leaves the bottom edge alone, so the grid gets shorter instead of moving down.
void CRynSongTypePage::PlaceGrid()
{
    CVrxTraceScope trace(kFileId, 15);
    const bool autostyle = m_choices.songType == kAutostyle;
    if (QWidget* button = GetDlgItem(kTestStyle))
        button->setVisible(autostyle);
    QRect place = m_gridRect;
    if (autostyle)
        place.setTop(place.top() + m_buttonHeight);
    if (m_grid->geometry() != place)
        m_grid->setGeometry(place);
}

std::string CRynSongTypePage::RowLabel(int32_t id) const
{
    CVrxTraceScope trace(kFileId, 16);
    // The labels are one text whose fields follow the row ids from kRowMeter on: id 101 takes
    // field 0 and id 112 takes field 11. New ids must extend both in step.
    return RynTextField(RynDialogText(kRowLabels), id - kRowMeter);
}

// Rows are drop-down lists unless a case says otherwise. The meter rows are owner-drawn, so their
// ids must also be recognised in OnMessage.
void CRynSongTypePage::AddRow(int32_t id, int32_t value)
{
    CVrxTraceScope trace(kFileId, 17);
    CKepPropRow row;
    row.id = id;
    row.name = RowLabel(id);
    row.type = KEP_ROW_LIST;
    bool unset = false;
    switch (id) {
    case kRowMeter:
        row.flags = KEP_ROWF_OWNERDRAW;
        row.values = &m_meterValues;
        row.texts = &m_meterTexts;
        break;
    case kRowLength:
        row.type = KEP_ROW_INTEGER;
        row.minimum = 1;
        row.maximum = 999;
        row.suffix = RynDialogText(kLengthSuffix);
        break;
    case kRowSubstyles:
        row.values = &m_substyleValues;
        row.texts = &m_substyleTexts;
        break;
    case kRowMeter2:
    case kRowMeter3:
    case kRowMeter4:
        row.flags = KEP_ROWF_OWNERDRAW;
        row.values = &m_optionalMeterValues;
        row.texts = &m_optionalMeterTexts;
        break;
    case kRowMain:
        row.values = &m_mainValues;
        row.texts = &m_mainTexts;
        break;
    case kRowStyle:
        row.values = &m_styleValues;
        row.texts = &m_styleTexts;
        row.enabled = !m_styleValues.empty();
        // INT32_MIN is what BuildRows passes when there is no style manager. It is replaced by 0
        // and the row is flagged unset, so that 0 must not be read as a style; StoreValues and
        // AdoptStyleParts test the flag first.
        unset = m_styleValues.empty() || value == INT32_MIN;
        if (unset)
            value = 0;
        break;
    default: // the pickup and the fragment lengths
        row.values = &m_shortValues;
        row.texts = &m_shortTexts;
        break;
    }
    m_grid->AddRow(row, value, unset);
}

// Values come from m_choices and not from the old rows, so entries survive a change of type. A
// length of 16 set for an autostyle song is back after a visit to New Style, because StoreValues
// leaves the length alone there.
void CRynSongTypePage::BuildRows()
{
    CVrxTraceScope trace(kFileId, 4);
    m_grid->RemoveAllRows();
    const RynSongTypeChoices& c = m_choices;
    // The choices keep the style by name, while the grid works with its number; StoreValues turns
    // the number back into a name.
    const int32_t styleIndex = m_styles != nullptr ? m_styles->FindStyleName(c.styleName) : INT32_MIN;
    const auto value = [&](int32_t id) -> int32_t {
        switch (id) {
        case kRowMeter:
            return c.timeSig;
        case kRowLength:
            return c.songLength;
        case kRowPickup:
            return c.pickupLength;
        case kRowSubstyles:
            return c.substyles;
        case kRowMeter2:
            return c.timeSig2;
        case kRowMeter3:
            return c.timeSig3;
        case kRowMeter4:
            return c.timeSig4;
        case kRowMain:
            return c.mainLength;
        case kRowFill:
            return c.fillLength;
        case kRowIntro:
            return c.introLength;
        case kRowEnding:
            return c.endingLength;
        default:
            return styleIndex;
        }
    };
    // Takes the array by reference so that its size is kept and the loop works for the sets of 3,
    // 4 and 9 rows alike.
    const auto add = [&](const auto& ids) {
        for (int32_t id : ids)
            AddRow(id, value(id));
    };
    if (c.songType == kStandard)
        add(kStandardRows);
    else if (c.songType == kAutostyle)
        add(kAutostyleRows);
    else
        add(kNewStyleRows);
}

// Reads the rows that the current type shows and leaves the fields of the other types as they
// were. The meter is read without a test because it is in all three row sets.
void CRynSongTypePage::StoreValues()
{
    CVrxTraceScope trace(kFileId, 5);
    RynSongTypeChoices& c = m_choices;
    const auto get = [this](int32_t id) { return m_grid->GetValueById(id); };
    c.timeSig = static_cast<uint16_t>(get(kRowMeter));
    if (c.songType == kAutostyle) {
        const int row = m_grid->FindRow(kRowStyle);
        // An unset style row is stored as an empty name, which OnTestStyle takes as nothing to
        // play.
        c.styleName = row == KEP_NONE || m_grid->IsValueUnset(row) || m_styles == nullptr
            ? std::string()
            : m_styles->GetStyleName(m_grid->GetValue(row));
    }
    if (c.songType == kAutostyle || c.songType == kStandard) {
        c.songLength = get(kRowLength);
        c.pickupLength = get(kRowPickup);
    } else {
        c.substyles = get(kRowSubstyles);
        c.timeSig2 = static_cast<uint16_t>(get(kRowMeter2));
        c.timeSig3 = static_cast<uint16_t>(get(kRowMeter3));
        c.timeSig4 = static_cast<uint16_t>(get(kRowMeter4));
        c.mainLength = get(kRowMain);
        c.introLength = get(kRowIntro);
        c.fillLength = get(kRowFill);
        c.endingLength = get(kRowEnding);
    }
}

void CRynSongTypePage::OnTypeChange()
{
    CVrxTraceScope trace(kFileId, 6);
    const int row = m_types->currentRow();
    // The current row is -1 when nothing is selected. Rows 0 to 2 become song types 1 to 3.
    if (row < 0 || row > 2)
        return;
    m_choices.songType = static_cast<uint16_t>(row + 1);
    // Both calls read the new songType, so it is set first. AdoptStyleParts follows BuildRows
    // because it looks for the style row, which exists for an autostyle song and makes the call do
    // nothing for the other types.
    PlaceGrid();
    BuildRows();
    AdoptStyleParts();
    SendToSheet(kTypeNotice, m_choices.songType);
    SetModified(true);
}

void CRynSongTypePage::OnGridChange()
{
    CVrxTraceScope trace(kFileId, 7);
    const int row = m_grid->GetCurrentRow();
    if (row != KEP_NONE && m_grid->GetRowId(row) == kRowStyle) {
        AdoptStyleParts();
        // Must come before the preview, which plays the style named in m_choices. AdoptStyleParts
        // can run earlier because it reads the grid itself.
        StoreValues();
        if (rynpart::SoundAction())
            OnTestStyle();
    } else {
        StoreValues();
    }
    SetModified(true);
}

// Creates the parts that the selected style uses on its channels in the working song settings. It
// takes the style from the grid row, not from m_choices, and leaves the settings untouched when
// that row is missing or unset.
void CRynSongTypePage::AdoptStyleParts()
{
    CVrxTraceScope trace(kFileId, 8);
    const int row = m_grid->FindRow(kRowStyle);
    if (row == KEP_NONE || m_grid->IsValueUnset(row) || m_styles == nullptr || m_settings == nullptr)
        return;
    const CRynSongSettings* style = m_styles->GetStyleSongSettings(m_styles->GetStyleName(m_grid->GetValue(row)));
    if (style == nullptr)
        return;
    std::vector<uint16_t> ids;
    style->ListStyleChannelParts(ids, true);
    m_settings->CreateLayoutParts(ids);
}

// Compiles the chosen style into a temporary MIDI stream and starts it. Without an output, a style
// name or a successful compile it returns quietly.
void CRynSongTypePage::OnTestStyle()
{
    CVrxTraceScope trace(kFileId, 9);
    if (!rynpart::HasOutput(true) || m_styles == nullptr)
        return;
    CRynApp* app = GetRynApp();
    if (app == nullptr || m_choices.styleName.empty())
        return;
    auto stream = std::make_unique<CKepMidiStream>();
    if (!m_styles->CompileStylePart(*stream, m_choices.styleName, nullptr, 0))
        return;
    // Ownership passes on only when the stream was started; otherwise the unique_ptr deletes it on
    // return.
    if (app->StartStream(stream.get(), nullptr, 0, true, 1))
        stream.release();
}

// Called on Cancel, on Next and on destruction, so a preview does not play on after the page is
// left.
void CRynSongTypePage::StopPreview()
{
    CVrxTraceScope trace(kFileId, 18);
    CRynApp* app = GetRynApp();
    if (app != nullptr && app->IsStreamActive(true))
        app->CancelStream();
}

void CRynSongTypePage::OnCancel()
{
    CVrxTraceScope trace(kFileId, 19);
    StopPreview();
    CKepPropertyPage::OnCancel();
}

// Returns 0 to move on and -1 to stay on the page. The settings are reset on each pass, so going
// back and pressing Next again starts afresh instead of piling up changes.
LRESULT CRynSongTypePage::OnWizardNext()
{
    CVrxTraceScope trace(kFileId, 10);
    StopPreview();
    if (m_settings == nullptr)
        return 0;
    std::string styleName;
    // Tested before any reset, so a refused step leaves the working settings as they were.
    if (m_choices.songType == kAutostyle && m_styleValues.empty()) {
        RynAsk(kNoStyles, {}, kKepMbOk | kKepMbIconExclamation);
        return -1;
    }
    if (m_choices.songType == kNewStyle) {
        m_settings->ResetAsStyle();
    } else {
        m_settings->ResetDefaults();
        m_settings->isStyle = false;
        if (m_choices.songType == kAutostyle) {
            styleName = m_choices.styleName;
            // The reset gave the standard parts; an autostyle song keeps exactly its style's.
            AdoptStyleParts();
        }
    }
    std::vector<uint16_t> changed;
    // The style name is empty for a standard song and a new style. The call collects the ids of
    // the parts to update, and these are applied last, once pickup and meter are set. The other
    // lengths are not used here and stay in m_choices for the sheet.
    m_settings->AssignStyle(styleName, true, changed);
    m_settings->SetPickupBars(m_choices.pickupLength);
    m_settings->SetMeter(m_choices.timeSig, true);
    for (uint16_t id : changed)
        m_settings->ApplyStylePart(id, m_styles, nullptr);
    return 0;
}

bool CRynSongTypePage::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 20);
    switch (id) {
    case kGrid:
        if (code == KEP_GN_CHANGED)
            OnGridChange();
        else if (code == KEP_GN_TABOUT || code == KEP_GN_UPOUT || code == KEP_GN_DOWNOUT)
            rynpart::TabOutOfGrid(*m_grid, code);
        // Other grid notifications are ignored but still count as handled, so the base class does
        // not see them.
        return true;
    case kTestStyle:
        if (code == BN_CLICKED)
            OnTestStyle();
        return true;
    default:
        return CKepPropertyPage::OnCommand(id, code, lParam);
    }
}

LRESULT CRynSongTypePage::OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 21);
    if (message == WM_DRAWITEM && static_cast<int>(wParam) == kGrid) {
        const auto* item = reinterpret_cast<const KepDrawItemStruct*>(lParam);
        // The meter rows have ids 101 and 105 to 107, the same ones AddRow flags as owner-drawn. A
        // draw request from the grid for another row is answered with 1 but paints nothing.
        if (item != nullptr
            && (item->itemId == kRowMeter || (item->itemId >= kRowMeter2 && item->itemId <= kRowMeter4)))
            rynsong::DrawMeterItem(*item, m_grid->GetValueFont(), m_boldFont);
        return 1;
    }
    return CKepPropertyPage::OnMessage(message, wParam, lParam);
}

void CRynSongTypePage::paintEvent(QPaintEvent* event)
{
    CVrxTraceScope trace(kFileId, 22);
    CKepPropertyPage::paintEvent(event);
    // The base class paints first, so the frame around the type list lands on top of the page
    // background.
    QPainter painter(this);
    KepPainterDC dc(painter);
    CKepThemeXP().DrawEditFramesAroundItems(dc, 0, this, { kTypeList }, 2);
}
