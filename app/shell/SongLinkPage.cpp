/*
 * Runs the page on which the user switches links between the song's parts. OnInitDialog takes the
 * diagram's positions from placeholder controls, and OnSetActive has RefreshRows match the check
 * boxes to the song. Clicks on a box or its label both end in OnCheck, which writes the link flag
 * straight into the attached settings. The diagram itself is painted by paintEvent from the same
 * settings, so Attach has to come first.
 */
#include "app/shell/SongLinkPage.h"

#include "common/VrxTrace.h"
#include "music/events/RynSongParts.h"
#include "music/song/RynSongSettings.h"
#include "music/songdialogs/RynDialogItems.h"
#include "music/songdialogs/RynPartPageSupport.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/resources/KepResources.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/UiDefs.h"
#include "platform/ui/VrxApp.h"
#include "common/VrxTraceScope.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFontInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr uint16_t kFileId = 9226;
}  // namespace

namespace {
constexpr uint16_t kCheckBadRow = 279;
constexpr int kNoLinkableParts = 26637;
// In the order of kSongLinkPairs: the index here becomes the index into the layout's boxes, so
// both lists must change together.
constexpr std::array<int, 6> kLinkBoxes = {27689, 27701, 27706, 27709, 27726, 27715};

// The right and bottom edges are built from width and height because QRect::right() is one less:
// left 10 and width 20 give 30 here, where Qt answers 29.
KepRect RectOf(const QWidget* widget)
{
    CVrxTraceScope trace(kFileId, 1);
    const QRect r = widget->geometry();
    return KepRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

KepLogFont DiagramFont()
{
    CVrxTraceScope trace(kFileId, 2);
    // The large bold interface font at its own size: its character height, not its line height.
    KepLogFont font;
    const QFont large = VrxGetAppFont(true, true);
    font.faceName = large.family().toStdString();
    // The minus sign follows the Windows font convention, in which a negative height means
    // character height.
    font.height = -QFontInfo(large).pixelSize();
    font.weight = FW_BOLD;
    return font;
}
} // namespace

// Each row ties a check box and its label to a pair index, a source, a target and a flag. Rows can
// share a pair and differ in the flag, as the first two do with 0x08 and 0x80. The third row runs
// against the order of its pair 1, so a link's direction must be taken from the row and not from
// the pair.
const std::array<CSongLinkPage::Option, 12> CSongLinkPage::kOptions = {{
    {27691, 27704, 0, 0x0400, 0x0600, 0x08},
    {27694, 27710, 0, 0x0400, 0x0600, 0x80},
    {27698, 27727, 1, 0x0300, 0x0100, 0x08},
    {27696, 27711, 1, 0x0100, 0x0300, 0x08},
    {27699, 27712, 1, 0x0100, 0x0300, 0x800},
    {27702, 27716, 2, 0x0100, 0x0200, 0x08},
    {27707, 27717, 3, 0x0300, 0x0400, 0x08},
    {27708, 27718, 3, 0x0300, 0x0400, 0x800},
    {27722, 27723, 4, 0x0300, 0x0401, 0x08},
    {27724, 27725, 4, 0x0300, 0x0401, 0x800},
    {27713, 27719, 5, 0x0300, 0x0402, 0x08},
    {27714, 27720, 5, 0x0300, 0x0402, 0x800},
}};

CSongLinkPage::CSongLinkPage()
    : CKepPropertyPage(kDialogId, 0)
{
}

// Only the pointer is kept, so the settings must outlive their use here. Attaching after
// OnInitDialog would leave the labels black, since they are coloured there and nowhere else.
void CSongLinkPage::Attach(CRynSongSettings* settings, bool partsLocked)
{
    CVrxTraceScope trace(kFileId, 3);
    settings_ = settings;
    partsLocked_ = partsLocked;
}

// Without settings, the parts get black text on white.
SongLinkColours CSongLinkPage::GetColours() const
{
    CVrxTraceScope trace(kFileId, 4);
    SongLinkColours colours;
    colours.face = KepGetSysColor(COLOR_BTNFACE);
    for (size_t slot = 0; slot < kSongLinkParts.size(); ++slot) {
        const uint16_t id = kSongLinkParts[slot];
        colours.text[slot] = settings_ != nullptr ? rynpart::DisplayColor(settings_->GetPartColourId(id), 0x000000) : 0;
        colours.back[slot] =
            settings_ != nullptr ? rynpart::DisplayColor(settings_->GetPartShadeId(id), 0xFFFFFF) : 0xFFFFFF;
    }
    return colours;
}

// The base comes first, so that the controls can be found. The placeholders serve only to give
// positions: each is measured, then deleted, as it would otherwise cover what the page paints
// there.
bool CSongLinkPage::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 5);
    CKepPropertyPage::OnInitDialog();
    if (QWidget* area = GetDlgItem(kDiagramArea)) {
        layout_.area = RectOf(area);
        delete area;
    }
    for (size_t i = 0; i < kLinkBoxes.size(); ++i)
        if (QWidget* box = GetDlgItem(kLinkBoxes[i])) {
            layout_.boxes[i] = RectOf(box);
            delete box;
        }
    layout_.page = KepRect{0, 0, width(), height()};
    const SongLinkColours colours = GetColours();
    for (const Option& option : kOptions)
        if (QWidget* label = GetDlgItem(option.label)) {
            QPalette palette = label->palette();
            const KepColor colour = SongLinkPairColour(colours, option.pair);
            palette.setColor(QPalette::WindowText, QColor(int(KepRed(colour)), int(KepGreen(colour)), int(KepBlue(colour))));
            label->setPalette(palette);
            // Lets eventFilter see presses on the label, so that it works like part of its check
            // box.
            label->installEventFilter(this);
        }
    return true;
}

// Refreshed at each activation, so parts added or removed since the page was last in front are
// taken into account.
bool CSongLinkPage::OnSetActive()
{
    CVrxTraceScope trace(kFileId, 6);
    RefreshRows();
    return CKepPropertyPage::OnSetActive();
}

void CSongLinkPage::RefreshRows()
{
    CVrxTraceScope trace(kFileId, 7);
    if (!HasWindow() || settings_ == nullptr)
        return;
    const CRynSongParts& parts = settings_->GetParts();
    for (const Option& option : kOptions) {
        const SongLinkPair& pair = kSongLinkPairs[size_t(option.pair)];
        // Both parts of the pair must exist. A hidden row is also unchecked, whatever flags are
        // stored for it.
        const bool shown = parts.Lookup(pair.first) != nullptr && parts.Lookup(pair.second) != nullptr;
        auto* check = qobject_cast<QAbstractButton*>(GetDlgItem(option.check));
        QWidget* label = GetDlgItem(option.label);
        if (check == nullptr || label == nullptr)
            continue;
        check->setChecked(shown && (parts.GetLinkFlags(option.source, option.target) & option.flag) != 0);
        check->setVisible(shown);
        label->setVisible(shown);
        check->setEnabled(!partsLocked_);
        label->setEnabled(!partsLocked_);
    }
    // The diagram depends on the same parts, so it is repainted along with the rows.
    update();
}

bool CSongLinkPage::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 8);
    if (code == BN_CLICKED)
        for (size_t row = 0; row < kOptions.size(); ++row)
            if (kOptions[row].check == id) {
                OnCheck(int(row), false);
                return true;
            }
    return CKepPropertyPage::OnCommand(id, code, lParam);
}

// Acts on the press of the left button, not on its release. A press on a disabled label does
// nothing but still counts as handled.
bool CSongLinkPage::eventFilter(QObject* watched, QEvent* event)
{
    CVrxTraceScope trace(kFileId, 9);
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        for (size_t row = 0; row < kOptions.size(); ++row)
            if (GetDlgItem(kOptions[row].label) == watched) {
                if (static_cast<QWidget*>(watched)->isEnabled())
                    OnCheck(int(row), true);
                return true;
            }
    return CKepPropertyPage::eventFilter(watched, event);
}

// Both ways of clicking meet here. A clicked check box has already changed its state, whereas a
// label has not, so only the label's path flips the box. For the first row, a label click on an
// empty box checks it and then sets flag 0x08 from 0x0400 to 0x0600.
void CSongLinkPage::OnCheck(int row, bool fromLabel)
{
    CVrxTraceScope trace(kFileId, 10);
    if (row < 0 || row >= int(kOptions.size())) {
        AssertFail(kCheckBadRow);
        return;
    }
    const Option& option = kOptions[size_t(row)];
    auto* check = qobject_cast<QAbstractButton*>(GetDlgItem(option.check));
    // Tested before the box is flipped, so a locked page keeps showing the stored state.
    if (check == nullptr || settings_ == nullptr || partsLocked_)
        return;
    if (fromLabel)
        check->setChecked(!check->isChecked());
    CRynSongParts& parts = settings_->GetParts();
    if (parts.Lookup(option.source) == nullptr || parts.Lookup(option.target) == nullptr)
        return;
    // Reads the box after any flip, so the stored flag equals what the user now sees. SetModified
    // follows only when a link was really written.
    parts.SetLink(option.source, option.target, option.flag, check->isChecked());
    SetModified(true);
}

void CSongLinkPage::DrawDiagram(KepDC& dc) const
{
    CVrxTraceScope trace(kFileId, 11);
    if (settings_ == nullptr)
        return;
    DrawSongLinkDiagram(dc, layout_, settings_->GetParts(), GetColours(), DiagramFont(),
                        KepLoadString(kNoLinkableParts));
}

// The base paints first so that the diagram lies on top. The device context wraps the painter and
// is declared after it, so it is destroyed before it.
void CSongLinkPage::paintEvent(QPaintEvent* event)
{
    CVrxTraceScope trace(kFileId, 12);
    CKepPropertyPage::paintEvent(event);
    QPainter painter(this);
    KepPainterDC dc(painter);
    DrawDiagram(dc);
}
