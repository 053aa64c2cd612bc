/*
 * Asks a three-way question about a downloaded file and remembers the answer. Setup must run
 * before the dialog is shown, because OnInitDialog merges the stored type name and label into the
 * control texts and checks the button of the stored choice. Each click on a choice button then
 * updates that choice at once, so GetChoice needs no step at closing. The file title has no
 * control of its own: paintEvent draws it where a hidden placeholder stood.
 */
#include "music/network/RynDownloadActDlg.h"

#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"
#include "framework/controls/KepCtrl.h"
#include "framework/drawing/KepThemeXP.h"
#include "framework/windows/KepWindowServices.h"
#include "music/network/RynNetworkIcon.h"
#include "platform/core/Cp1252.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/resources/KepResources.h"
#include "platform/ui/VrxApp.h"

#include <QPainter>

#include <cctype>

namespace {
constexpr uint16_t kFileId = 2351;
constexpr int kDialogId = 8519;
// The three choice ids must stay consecutive, since choices and ids are converted by arithmetic:
// 11738 - 11737 + 1 = 2.
constexpr int kOpenButton = 11737;
constexpr int kNewWindowButton = 11738;
constexpr int kThirdButton = 11739;
constexpr int kMessage = 11740;
constexpr int kPanel = 11741;

// Replaces only the first "%s"; a text without one comes back unchanged.
std::string Fill(std::string text, const std::string& value)
{
    CVrxTraceScope trace(kFileId, 2);
    if (const size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, value);
    return text;
}
} // namespace

CRynDownloadActDlg::CRynDownloadActDlg(QWidget* parent)
    : CKepDialog(kDialogId, parent)
{
}

CRynDownloadActDlg::~CRynDownloadActDlg() = default;

void CRynDownloadActDlg::Setup(const std::string& fileName, const std::string& typeName, int labelId, int choice)
{
    CVrxTraceScope trace(kFileId, 3);
    fileTitle_ = VrxPathWithoutExtension(fileName);
    typeName_ = typeName;
    label_ = KepLoadString(static_cast<uint32_t>(labelId));
    choice_ = choice == 0 ? kOpen : choice;
}

bool CRynDownloadActDlg::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 1);
    CKepDialog::OnInitDialog();
    panel_ = RynTakePlaceholder(this, kPanel);
    std::string lower = typeName_;
    // The cast keeps characters above 127 from reaching tolower as negative values, which is
    // undefined.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    SetDlgItemText(kMessage, Fill(GetDlgItemText(kMessage), lower));
    SetDlgItemText(kOpenButton, Fill(GetDlgItemText(kOpenButton), typeName_));
    SetDlgItemText(kNewWindowButton, Fill(GetDlgItemText(kNewWindowButton), typeName_));
    SetDlgItemText(kThirdButton, Fill(label_, typeName_));
    // Choice 3 checks control 11737 + 3 - 1 = 11739.
    CheckDlgButton(kOpenButton + choice_ - 1, true);
    return true;
}

bool CRynDownloadActDlg::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 4);
    if (code == BN_CLICKED && id >= kOpenButton && id <= kThirdButton) {
        choice_ = id - kOpenButton + 1;
        return true;
    }
    return CKepDialog::OnCommand(id, code, lParam);
}

void CRynDownloadActDlg::paintEvent(QPaintEvent* event)
{
    CVrxTraceScope trace(kFileId, 5);
    CKepDialog::paintEvent(event);
    if (panel_.isEmpty())
        return;
    QPainter painter(this);
    const QRect frame = panel_.adjusted(-1, -1, 1, 1);
    if (const CKepThemeXP* theme = CKepCtrl::Theme()) {
        KepPainterDC dc(painter);
        // QRect's right and bottom are inclusive, hence the + 1: a panel at x 10, 100 wide, gives
        // a frame from 9 to 110, passed as 9 and 111.
        theme->DrawPanelFrames(dc, 0, this, {KepRect{frame.left(), frame.top(), frame.right() + 1, frame.bottom() + 1}},
                               0, 0);
    }
    painter.setFont(VrxGetAppFont(false, true));
    // The file name in the colour of the display settings' heading element.
    constexpr uint16_t kNameElement = 101;
    const auto& displayColor = KepGetWindowServices().displayColor;
    const uint32_t ink = displayColor ? displayColor(kNameElement) : 0xFFFFFFFF;
    // Red sits in the lowest byte: 0x000080FF becomes red 255, green 128, blue 0. The value
    // 0xFFFFFFFF stands for no colour and selects the palette's text colour.
    painter.setPen(ink != 0xFFFFFFFF ? QColor(int(ink & 0xFF), int(ink >> 8 & 0xFF), int(ink >> 16 & 0xFF))
                                     : palette().color(QPalette::WindowText));
    painter.drawText(frame, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QString::fromStdString(Cp1252ToUtf8(" " + fileTitle_ + " ")));
}
