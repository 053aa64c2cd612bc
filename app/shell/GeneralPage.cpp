/*
 * Lays out an options page from a fixed table of heading and item rows and answers its four
 * buttons. The texts come from bar-separated string resources and are picked by position, so the
 * tables here and those strings must keep the same order. The dialog handlers defined here return
 * on cancel without storing or marking anything; after OK they write to the page's settings and
 * call SetModified.
 */
#include "app/shell/GeneralPage.h"

#include "app/product/GeneralSettings.h"
#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"
#include "framework/document/KepDocHost.h"
#include "music/app/RynNoteNamesDlg.h"
#include "music/app/RynPlayingLevelDlg.h"
#include "music/app/RynStyleOptionsDlg.h"
#include "platform/resources/KepResources.h"

#include <array>

namespace {
constexpr uint16_t kFileId = 9221;
constexpr uint32_t kHeadings = 26638;
constexpr uint32_t kItemNames = 26652;
constexpr uint32_t kButtonNames = 26651;
constexpr int kMsgResetLevel = 10326;
constexpr uint16_t kItemLevel = 216;
// The same number as kItemLevel, but this one goes to GetString and SetString, the other to
// GetItem and SetItem.
constexpr uint16_t kStringDefaultStyle = 216;

// Heading rows carry 0 and the heading's number; item rows their item.
struct PageRow {
    uint16_t item;
    int heading;
};

// A new row needs kRowCount raised too. Too many rows do not compile; too few leave {0, 0} rows at
// the end.
constexpr std::array<PageRow, CGeneralPage::kRowCount> kRows{{
    {0, 1}, {213, 0}, {103, 0}, {105, 0}, {110, 0},
    {0, 2}, {108, 0}, {107, 0}, {106, 0}, {109, 0},
    {0, 3}, {204, 0}, {205, 0}, {206, 0}, {207, 0}, {215, 0}, {101, 0},
    {0, 4}, {214, 0}, {232, 0}, {237, 0}, {233, 0}, {234, 0}, {235, 0}, {236, 0},
    {0, 5}, {210, 0}, {104, 0}, {211, 0}, {208, 0}, {209, 0},
}};

// The items string 26652 names, in its order.
constexpr uint16_t kNamedItems[] = {101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 204, 205, 206, 207, 208, 209,
    210, 211, 213, 214, 215, 232, 233, 234, 235, 236, 237};

// An index past the last piece gives an empty string, so a resource with too few names leaves
// blanks instead of failing.
std::string Piece(uint32_t stringId, size_t index)
{
    CVrxTraceScope trace(kFileId, 3);
    std::vector<std::string> pieces;
    VrxSplitText(pieces, KepLoadString(stringId), "|");
    return index < pieces.size() ? pieces[index] : std::string();
}

// The position in kNamedItems picks the piece: 204 stands after the ten items 101 to 110, so it
// takes piece 10, counted from 0.
std::string ItemName(uint16_t item)
{
    CVrxTraceScope trace(kFileId, 4);
    for (size_t i = 0; i < std::size(kNamedItems); ++i) {
        if (kNamedItems[i] == item)
            return Piece(kItemNames, i);
    }
    return {};
}
} // namespace

CGeneralPage::CGeneralPage(CGeneralSettings* settings)
    : CKepGeneralPage(settings)
{
}

uint16_t CGeneralPage::GetRow(int index, std::string& text)
{
    CVrxTraceScope trace(kFileId, 2);
    if (index < 0 || index >= kRowCount) {
        AssertFail(145);
        text.clear();
        return 0;
    }
    const PageRow& row = kRows[static_cast<size_t>(index)];
    if (row.item == 0) {
        text = " " + Piece(kHeadings, static_cast<size_t>(row.heading - 1));
        return 0;
    }
    text = ItemName(row.item);
    // An item without a name returns 0 like a heading, but with empty text.
    return text.empty() ? 0 : row.item;
}

bool CGeneralPage::GetButtonText(std::string& caption, int index) const
{
    CVrxTraceScope trace(kFileId, 5);
    if (index < 0 || index > 3)
        return false;
    // The index order here must match the cases in OnButton.
    caption = Piece(kButtonNames, static_cast<size_t>(index)) + "...";
    return true;
}

void CGeneralPage::OnButton(int index)
{
    CVrxTraceScope trace(kFileId, 1);
    switch (index) {
    case 0:
        EditNoteNames();
        break;
    case 1:
        EditDefaultStyle();
        break;
    case 2:
        EditFolders();
        break;
    case 3:
        EditLevel();
        break;
    default:
        break;
    }
}

void CGeneralPage::EditNoteNames()
{
    CVrxTraceScope trace(kFileId, 6);
    CRynNoteNamesDlg dialog(*Settings(), this);
    if (dialog.DoModal() != IDOK)
        return;
    dialog.Store(*Settings());
    SetModified(true);
}

void CGeneralPage::EditDefaultStyle()
{
    CVrxTraceScope trace(kFileId, 7);
    CRynStyleOptionsDlg dialog(this);
    dialog.SetStyleName(Settings()->GetString(kStringDefaultStyle));
    if (dialog.DoModal() != IDOK)
        return;
    Settings()->SetString(kStringDefaultStyle, dialog.GetStyleName());
    SetModified(true);
}

void CGeneralPage::EditLevel()
{
    CVrxTraceScope trace(kFileId, 8);
    CRynPlayingLevelDlg dialog(this);
    dialog.SetLevel(static_cast<uint16_t>(Settings()->GetItem(kItemLevel)));
    if (dialog.DoModal() != IDOK)
        return;
    const uint16_t level = dialog.GetLevel();
    // The level is stored whatever the answer; Yes also has the sheet reset the types. Without a
    // document host the question is skipped and nothing is reset.
    CKepDocHost* host = KepGetDocHost();
    if (host != nullptr && host->ShowMessage(kMsgResetLevel, {}, kKepMbYesNo | kKepMbIconExclamation) == kKepIdYes)
        SendToSheet(kKepAskResetTypesToLevel, level);
    Settings()->SetItem(kItemLevel, level);
    SetModified(true);
}
