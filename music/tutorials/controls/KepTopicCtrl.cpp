#include "music/tutorials/controls/KepTopicCtrl.h"

#include "common/VrxTraceScope.h"
#include "framework/app/KepApp.h"
#include "framework/devices/KepInstanceGateway.h"
#include "framework/drawing/KepColors.h"
#include "framework/drawing/KepIcon.h"
#include "framework/icons/KepIconManager.h"
#include "framework/settings/KepConfigManager.h"
#include "framework/settings/KepDisplayElement.h"
#include "framework/settings/KepDisplaySettings.h"
#include "music/tutorials/topics/KepTopicDrawer.h"
#include "platform/gdi/KepEdgePaint.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/KepDispatch.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 1106;
constexpr uint16_t kTopicBackground = 104;
constexpr uint16_t kTopicText = 105;
constexpr uint16_t kTopicTitle = 106;
constexpr uint16_t kTopicInset = 107;
constexpr uint16_t kCoverBackground = 108;
constexpr int kItemHighColour = 109;
constexpr uint32_t kNextButtonIcon = 5409;
// Narrower windows are laid out at this width, so the text is not squeezed further.
constexpr int32_t kMinimumWidth = 100;
constexpr uint16_t kHandCursor = 4224;

// Null when there is no application or no settings store; callers then use their built-in fonts
// and colours.
const CKepDisplaySettings* DisplaySettings()
{
    CVrxTraceScope trace(kFileId, 5);
    CKepApp* app = KepGetApp();
    CKepConfigManager* store = app != nullptr ? app->GetSettingsStore() : nullptr;
    return store != nullptr ? store->GetDisplaySettings() : nullptr;
}

// Right and bottom edges are outside. An empty rectangle therefore contains no point, which is why
// a cleared nextButton_ can never be hit.
bool Contains(const KepRect& rect, KepPoint point)
{
    CVrxTraceScope trace(kFileId, 6);
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

// The program's own cursors by resource id: 4224 is the hand over something to click. An id
// the program has no cursor for gives the arrow, as a missing resource would.
QCursor ProgramCursor(uint16_t id)
{
    CVrxTraceScope trace(kFileId, 25);
    return id == kHandCursor ? QCursor(Qt::PointingHandCursor) : QCursor(Qt::ArrowCursor);
}

QSize ScreenSize()
{
    CVrxTraceScope trace(kFileId, 7);
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->size() : QSize(1024, 768);
}
} // namespace

CKepTopicCtrl::CKepTopicCtrl(uint16_t cursorId, QWidget* parent)
    : QWidget(parent)
    , cursorId_(cursorId)
    , drawer_(std::make_unique<CKepTopicDrawer>())
    , vertical_(new QScrollBar(Qt::Vertical, this))
    , horizontal_(new QScrollBar(Qt::Horizontal, this))
{
    CVrxTraceScope trace(kFileId, 8);
    // Without tracking Qt sends move events only while a button is held, and the cursor would not
    // change over hot spots.
    setMouseTracking(true);
    // Qt does not erase the background for this widget, so paintEvent has to cover all of it;
    // Render's image does, being the widget's size.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    vertical_->hide();
    horizontal_->hide();
    // actionTriggered comes from the user's actions and not from setValue, so the control's own
    // updates of the bars don't return here.
    connect(vertical_, &QScrollBar::actionTriggered, this, [this](int action) { OnScrollAction(true, action); });
    connect(horizontal_, &QScrollBar::actionTriggered, this, [this](int action) { OnScrollAction(false, action); });
    ApplyFonts();
}

CKepTopicCtrl::~CKepTopicCtrl() = default;

// Changing the parent hides a QWidget, so the caller has to show the control afterwards.
bool CKepTopicCtrl::Create(QWidget* parent, int id)
{
    CVrxTraceScope trace(kFileId, 9);
    setParent(parent);
    KepSetControlId(this, id);
    ApplyFonts();
    return true;
}

// Only passes the source on. Nothing is laid out or repainted until ShowTopic, Relayout or a
// resize.
void CKepTopicCtrl::SetSource(const CKepTopicManager* manager, bool insets, int numbering)
{
    CVrxTraceScope trace(kFileId, 10);
    drawer_->SetSource(manager, insets, numbering);
}

void CKepTopicCtrl::ShowTopic(int32_t number, bool keepPlace)
{
    CVrxTraceScope trace(kFileId, 1);
    const CKepDisplaySettings* display = DisplaySettings();
    // The title is bold when the settings or the title element are missing.
    const CKepDisplayElement* title = display != nullptr ? display->GetElement(kTopicTitle) : nullptr;
    drawer_->SetTopic(number, title != nullptr ? title->IsBold() : true);
    // A topic shown from its top has its first line at the top of the view: a later resize must
    // not take the reader to where the previous topic was scrolled.
    if (!keepPlace)
        savedPlace_ = 0;
    LayoutPage(keepPlace);
}

void CKepTopicCtrl::Relayout()
{
    CVrxTraceScope trace(kFileId, 11);
    ApplyFonts();
    // The title's weight comes from the Topic Title element too: the topic is taken again
    // with it, the reader staying where they were.
    if (drawer_->IsTopicSet())
        ShowTopic(drawer_->GetTopicNumber(), true);
    else
        LayoutPage(true);
}

// Fills three parallel arrays in the order text, title, inset and gives them to the drawer. An
// element missing from the settings keeps the colour set here. It does not lay the page out again,
// so callers that change fonts on a shown page must follow with a layout, as Relayout does.
void CKepTopicCtrl::ApplyFonts()
{
    CVrxTraceScope trace(kFileId, 2);
    KepLogFont fonts[3];
    KepColor colours[3] = {0x000000, 0x800000, 0x404040};
    const int percents[3] = {100, 100, 100};
    if (const CKepDisplaySettings* display = DisplaySettings()) {
        const uint16_t ids[3] = {kTopicText, kTopicTitle, kTopicInset};
        for (int k = 0; k < 3; ++k) {
            if (const CKepDisplayElement* element = display->GetElement(ids[k])) {
                fonts[k] = CKepDisplaySettings::GetElementLogFont(*element);
                colours[k] = element->GetColor();
            }
        }
    } else {
        for (KepLogFont& font : fonts)
            font.faceName = "DejaVu Sans";
    }
    const QSize screen = ScreenSize();
    drawer_->SetupFonts(false, screen.width(), screen.height(), fonts, colours, percents);
    // The button's picture takes the system colours again when it is next drawn.
    nextIcon_.reset();
}

int32_t CKepTopicCtrl::ScrollBarWidth() const
{
    CVrxTraceScope trace(kFileId, 12);
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

// Lays the text out for the current width, then works out button, ranges and positions from the
// resulting size. Without a source it returns before touching anything. The horizontal position
// goes back to 0 each time; the vertical one is restored from savedPlace_ only with keepPlace.
void CKepTopicCtrl::LayoutPage(bool keepPlace)
{
    CVrxTraceScope trace(kFileId, 3);
    if (!drawer_->HasSource())
        return;
    // Room for the vertical bar is taken off even when the bar is hidden. Otherwise showing it
    // would narrow the text and change the very height that decided whether it is needed.
    const int32_t w = width() - ScrollBarWidth();
    int32_t h = height();
    // Layout needs a device context but paints nothing that is kept, so one pixel is enough.
    QImage measure(1, 1, QImage::Format_RGB32);
    KepPainterDC dc(measure);
    drawer_->Layout(dc, std::max(w, kMinimumWidth));
    unit_ = drawer_->GetLineUnit();
    int32_t documentWidth = drawer_->GetExtent().cx;
    int32_t documentHeight = drawer_->GetExtent().cy;
    horizontalPage_ = verticalPage_ = horizontalRange_ = verticalRange_ = 0;
    horizontalPosition_ = verticalPosition_ = 0;
    // An empty button has width 0: Render then skips it and the mouse handlers miss it.
    nextButton_ = {};
    // A page without a topic of the library (none is shown, or the library is missing) stays blank.
    if (drawer_->IsKnownTopic() && !drawer_->IsCoverTopic() && !drawer_->IsLastTopic()) {
        const int32_t s = drawer_->GetScale();
        // With w 600, scale 1 and a text height of 1000 the button spans 480 to 580 across and
        // 1020 to 1045 down. The document grows by 65 to 1065, which leaves 20 below the button.
        nextButton_ = {w - 120 * s, documentHeight + 20 * s, w - 20 * s, documentHeight + 45 * s};
        // In a narrow window the button is moved right without losing width: w 100 at scale 1
        // gives -20 to 80, which becomes 0 to 100.
        if (nextButton_.left < 0) {
            nextButton_.right -= nextButton_.left;
            nextButton_.left = 0;
        }
        documentHeight += 65 * s;
    }
    // No usable line unit means nothing to scroll by, and the divisions below would fail on 0.
    if (unit_ < 1) {
        savedPlace_ = 0;
    } else {
        if (w < documentWidth) {
            horizontalRange_ = (documentWidth - w) / unit_;
            // The horizontal bar covers the bottom of the view, so its height must be off h before
            // the vertical range is computed.
            h -= horizontal_->sizeHint().height();
        }
        horizontalPage_ = w / unit_;
        if (h < documentHeight)
            verticalRange_ = (documentHeight - h) / unit_ + 1;
        verticalPage_ = h / unit_ + 1;
        if (keepPlace && savedPlace_ > 0)
            verticalPosition_ = std::max(0, std::min(verticalRange_, drawer_->GetLineY(savedPlace_) / unit_));
    }
    SyncScrollBars();
    update();
}

void CKepTopicCtrl::SyncScrollBars()
{
    CVrxTraceScope trace(kFileId, 13);
    // While the guard is set, OnScrollAction and resizeEvent start no scrolling or layout of their
    // own, so adjusting the bars can't re-enter the layout.
    layoutGuard_ = true;
    // Range before value, since a QScrollBar clamps the value to the range it has at that moment.
    horizontal_->setRange(0, horizontalRange_);
    horizontal_->setPageStep(std::max(1, horizontalPage_));
    horizontal_->setValue(horizontalPosition_);
    vertical_->setRange(0, verticalRange_);
    vertical_->setPageStep(std::max(1, verticalPage_));
    vertical_->setValue(verticalPosition_);
    horizontal_->setVisible(horizontalRange_ > 0);
    vertical_->setVisible(verticalRange_ > 0);
    // Comes after the visibility calls because each bar's length depends on whether the other is
    // visible.
    PlaceScrollBars();
    layoutGuard_ = false;
}

// Each bar stops short of the corner only when the other one is visible; alone it runs the full
// side.
void CKepTopicCtrl::PlaceScrollBars()
{
    CVrxTraceScope trace(kFileId, 14);
    const int bar = ScrollBarWidth();
    const int across = horizontal_->sizeHint().height();
    vertical_->setGeometry(width() - bar, 0, bar, height() - (horizontal_->isVisible() ? across : 0));
    horizontal_->setGeometry(0, height() - across, width() - (vertical_->isVisible() ? bar : 0), across);
}

// Clamps the step so that both positions stay between 0 and their range. At position 10 of 42 a dy
// of -50 becomes 10 - 42 = -32 and the new position is 42; a dy of 50 becomes 10 and the position
// is 0.
void CKepTopicCtrl::ScrollBy(int32_t dx, int32_t dy)
{
    CVrxTraceScope trace(kFileId, 4);
    if (dx < 0)
        dx = std::max(dx, horizontalPosition_ - horizontalRange_);
    else
        dx = std::min(dx, horizontalPosition_);
    if (dy < 0)
        dy = std::max(dy, verticalPosition_ - verticalRange_);
    else
        dy = std::min(dy, verticalPosition_);
    if (dx == 0 && dy == 0)
        return;
    horizontalPosition_ -= dx;
    verticalPosition_ -= dy;
    // Only a vertical move changes the line at the top, so sideways scrolling leaves the
    // remembered place alone.
    if (dy != 0)
        savedPlace_ = drawer_->GetLinePos(verticalPosition_ * unit_);
    layoutGuard_ = true;
    horizontal_->setValue(horizontalPosition_);
    vertical_->setValue(verticalPosition_);
    layoutGuard_ = false;
    update();
}

// Turns a scroll code into a signed step for ScrollBy, where positive goes towards the start.
// Unknown codes do nothing.
void CKepTopicCtrl::OnScrollCode(bool vertical, int code, int32_t thumb)
{
    CVrxTraceScope trace(kFileId, 15);
    const int32_t position = vertical ? verticalPosition_ : horizontalPosition_;
    const int32_t range = vertical ? verticalRange_ : horizontalRange_;
    const int32_t page = vertical ? verticalPage_ : horizontalPage_;
    int32_t amount = 0;
    switch (code) {
    case 0: amount = position > 0 ? 1 : 0; break;
    case 1: amount = position < range ? -1 : 0; break;
    case 2: amount = std::min(page - 1, position); break;
    // With page 26 and range 42, position 5 moves on by 25 (42 is not below 30), while position 30
    // moves by only 12, straight to the end.
    case 3: amount = range < page + position - 1 ? position - range : 1 - page; break;
    case 4:
    // Dragging the thumb to 25 from position 10 gives -15, which ScrollBy turns into position 25.
    case 5: amount = thumb > range ? 0 : position - thumb; break;
    default: return;
    }
    if (vertical)
        ScrollBy(0, amount);
    else
        ScrollBy(amount, 0);
}

// Qt emits actionTriggered when the slider position has moved but the value has not, so a drag is
// read from sliderPosition and the result can still be replaced. Actions not listed here leave the
// page where it is and the bar is set back to it.
void CKepTopicCtrl::OnScrollAction(bool vertical, int action)
{
    CVrxTraceScope trace(kFileId, 16);
    if (layoutGuard_)
        return;
    QScrollBar* bar = vertical ? vertical_ : horizontal_;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: OnScrollCode(vertical, 0, 0); break;
    case QAbstractSlider::SliderSingleStepAdd: OnScrollCode(vertical, 1, 0); break;
    case QAbstractSlider::SliderPageStepSub: OnScrollCode(vertical, 2, 0); break;
    case QAbstractSlider::SliderPageStepAdd: OnScrollCode(vertical, 3, 0); break;
    case QAbstractSlider::SliderMove: OnScrollCode(vertical, 5, bar->sliderPosition()); break;
    default: break;
    }
    // The control's own position wins over the step the scroll bar was about to take.
    bar->setSliderPosition(vertical ? verticalPosition_ : horizontalPosition_);
}

// Adds the scroll offset in pixels: with unit 16 and vertical position 10, a click at y 5 is at
// 165 in the document.
KepPoint CKepTopicCtrl::ToDocument(QPoint point) const
{
    CVrxTraceScope trace(kFileId, 17);
    return {point.x() + unit_ * horizontalPosition_, point.y() + unit_ * verticalPosition_};
}

void CKepTopicCtrl::resizeEvent(QResizeEvent* event)
{
    CVrxTraceScope trace(kFileId, 18);
    QWidget::resizeEvent(event);
    if (!layoutGuard_)
        LayoutPage(true);
    // Needed even after LayoutPage, which returns early when there is no source and is skipped
    // under the guard.
    PlaceScrollBars();
}

void CKepTopicCtrl::wheelEvent(QWheelEvent* event)
{
    CVrxTraceScope trace(kFileId, 19);
    // A positive wheel delta means turning away from the user and matches ScrollBy's positive
    // direction towards the start.
    ScrollBy(0, wheel_.Take(event->angleDelta().y()));
    event->accept();
}

void CKepTopicCtrl::mouseMoveEvent(QMouseEvent* event)
{
    CVrxTraceScope trace(kFileId, 20);
    const KepPoint point = ToDocument(event->position().toPoint());
    uint16_t sound = 0;
    const bool hot = drawer_->HitTest(point.x, point.y, sound) || Contains(nextButton_, point);
    setCursor(hot ? ProgramCursor(cursorId_) : QCursor(Qt::ArrowCursor));
    QWidget::mouseMoveEvent(event);
}

void CKepTopicCtrl::mousePressEvent(QMouseEvent* event)
{
    CVrxTraceScope trace(kFileId, 21);
    if (event->button() == Qt::LeftButton) {
        const KepPoint point = ToDocument(event->position().toPoint());
        uint16_t sound = 0;
        if (drawer_->HitTest(point.x, point.y, sound)) {
            // Stored before the notification is posted, because the receiver fetches it later
            // through GetClickedSound.
            clickedSound_ = sound;
            KepPostNotify(this, kNotifyHotSpot);
        } else if (Contains(nextButton_, point)) {
            // The page is about to be replaced under a mouse that may not move, so the hand is
            // taken away now.
            setCursor(Qt::ArrowCursor);
            KepPostNotify(this, kNotifyNextTopic);
        }
    }
    QWidget::mousePressEvent(event);
}

// Builds the view in layers: background, text, then the button. The image is at least 1 by 1, as a
// QImage of no size can't be painted on.
QImage CKepTopicCtrl::Render()
{
    CVrxTraceScope trace(kFileId, 22);
    QImage image(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    KepPainterDC dc(image);
    const KepRect client{0, 0, image.width(), image.height()};
    const int32_t scrollX = unit_ * horizontalPosition_;
    const int32_t scrollY = unit_ * verticalPosition_;
    CKepApp* app = KepGetApp();
    const CKepDisplaySettings* display = DisplaySettings();
    const uint16_t background = drawer_->IsTopicSet() && drawer_->IsCoverTopic() ? kCoverBackground : kTopicBackground;
    const CKepDisplayElement* element = display != nullptr ? display->GetElement(background) : nullptr;
    if (app != nullptr && element != nullptr)
        app->DrawElementBackground(dc, -scrollX, -scrollY, client, *element, false);
    else
        dc.FillSolidRect(client, 0xFFFFFF);
    const bool fullColour = app != nullptr ? app->GetGeneralItem(kItemHighColour, 1) != 0 : true;
    drawer_->PaintScreen(dc, 0, 0, client.right, client.bottom, scrollX, scrollY, fullColour);
    if (nextButton_.Width() > 0) {
        const KepRect button{nextButton_.left - scrollX, nextButton_.top - scrollY, nextButton_.right - scrollX,
                             nextButton_.bottom - scrollY};
        // The last pixel of the button lies one inside its right and bottom edges, hence the - 1.
        const bool shown =
            Contains(client, {button.left, button.top}) || Contains(client, {button.right - 1, button.bottom - 1});
        if (shown && !DrawNextButton(dc, button, fullColour)) {
            // Without the button's picture: a push button drawn in its normal state.
            dc.FillSolidRect(button, 0xF0F0F0);
            dc.Draw3dRect(button, 0xFFFFFF, 0x808080);
            KepLogFont font;
            font.height = std::max<int32_t>(12, button.Height() / 2);
            font.weight = FW_BOLD;
            const KepLogFont old = dc.SelectFont(font);
            dc.SetBkMode(TRANSPARENT);
            dc.SetTextColor(0x000000);
            KepRect label = button;
            dc.DrawText("Next Topic  >", label, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            dc.SelectFont(old);
        }
    }
    return image;
}

// Returns false when the picture can't be found, prepared or drawn, and Render then draws a plain
// button in the same rectangle, so the click area still matches. The icon object is kept even
// after a failed load, so loading is not tried again at each paint; ApplyFonts drops it.
bool CKepTopicCtrl::DrawNextButton(KepDC& dc, const KepRect& button, bool fullColour)
{
    CVrxTraceScope trace(kFileId, 23);
    // The picture's shading takes the system's button shadow and highlight colours.
    if (!nextIcon_) {
        nextIcon_ = std::make_unique<CKepIcon>();
        if (!nextIcon_->Load(kNextButtonIcon, GetSchemeElementColor(21, 0), GetSchemeElementColor(22, 0),
                             KepGetSysColor(COLOR_BTNSHADOW), KepGetSysColor(COLOR_BTNHIGHLIGHT)))
            nextIcon_->Clear();
    }
    const int index = nextIcon_->FindBestImage(button.Width(), button.Height(),
                                               fullColour ? CKepIconManager::kScreenDepth : 4);
    return index != KEP_NONE && nextIcon_->PrepareImage(index) && nextIcon_->Draw(index, dc, button, 1, 0);
}

void CKepTopicCtrl::paintEvent(QPaintEvent*)
{
    CVrxTraceScope trace(kFileId, 24);
    const QImage image = Render();
    QPainter painter(this);
    painter.drawImage(0, 0, image);
    KepPaintEdges(painter, image);
}
