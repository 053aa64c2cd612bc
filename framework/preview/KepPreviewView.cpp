/*
 * Turns a report source into pages on screen and handles zooming and clicking on them. SetReport
 * and SetPaper store their input and end in Repaginate, which has the source count its pages at
 * printer resolution. Painting, hit testing and sizing then all take their geometry from PageRect,
 * so what is drawn and what can be clicked agree. Page, zoom and two-page changes update the state
 * first, then rebuild the status text, call the status handler and request a repaint. The geometry
 * is worked out afresh on each use from the parent's size, the paper and the zoom, and is not
 * stored.
 */
#include "framework/preview/KepPreviewView.h"

#include "framework/reports/KepReportSource.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/resources/KepResources.h"
#include "common/VrxTraceScope.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScrollArea>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {
constexpr uint16_t kFileId = 1122;
}  // namespace

namespace {

constexpr int kMargin = 12; // grey around and between the pages, in pixels
constexpr uint32_t kPageOf = 6146;
constexpr uint32_t kPagesOf = 6147;

// Fills the "%u" of a text in order with the numbers; nothing else of it is a format.
QString FillNumbers(const std::string& form, std::initializer_list<int> numbers)
{
    CVrxTraceScope trace(kFileId, 1);
    std::string text = form;
    for (const int number : numbers) {
        // Each search starts at the front again, which works because the number before it has
        // already replaced its own "%u". "Pages %u, %u of %u" with 3, 4 and 9 gives "Pages 3, 4 of
        // 9"; numbers without a placeholder left are dropped.
        const size_t at = text.find("%u");
        if (at == std::string::npos)
            break;
        text.replace(at, 2, std::to_string(number));
    }
    return QString::fromStdString(text);
}

QColor SystemColor(int index)
{
    CVrxTraceScope trace(kFileId, 18);
    // Red sits in the lowest byte: 0x00FF8040 gives red 0x40, green 0x80 and blue 0xFF.
    const KepColor color = KepGetSysColor(index);
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

// The magnifying glass over a page that a click zooms into: a lens with a plus and a handle,
// black with a white rim, its hot spot in the lens's middle.
QCursor MagnifyCursor()
{
    CVrxTraceScope trace(kFileId, 19);
    // Built on the first call and kept, since mouse moves ask for it again and again.
    static const QCursor cursor = [] {
        QPixmap pixmap(32, 32);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath handle;
        handle.moveTo(18, 18);
        handle.lineTo(28, 28);
        // The same stroke drawn 7 wide in white and then 4 wide in black leaves a rim of 1.5
        // pixels on either side.
        painter.setPen(QPen(Qt::white, 7, Qt::SolidLine, Qt::RoundCap));
        painter.drawPath(handle);
        painter.setPen(QPen(Qt::black, 4, Qt::SolidLine, Qt::RoundCap));
        painter.drawPath(handle);
        painter.setPen(QPen(Qt::black, 2));
        painter.setBrush(Qt::white);
        painter.drawEllipse(QPointF(12, 12), 8, 8);
        painter.drawLine(QPointF(8, 12), QPointF(16, 12));
        painter.drawLine(QPointF(12, 8), QPointF(12, 16));
        // Painting has to end before the pixmap is handed to the cursor.
        painter.end();
        return QCursor(pixmap, 12, 12);
    }();
    return cursor;
}

std::string Form(uint32_t id, const char* fallback)
{
    CVrxTraceScope trace(kFileId, 2);
    const std::string text = KepLoadString(id);
    return text.empty() ? fallback : text;
}

} // namespace

CKepPreviewView::CKepPreviewView(QWidget* parent) : QWidget(parent)
{
    CVrxTraceScope trace(kFileId, 3);
    // Qt no longer clears the background, so paintEvent must cover the whole widget itself, also
    // when there is no report.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves arrive only while a button is held, and the magnifier would not
    // follow the pointer.
    setMouseTracking(true);
}

int CKepPreviewView::SetReport(KepReportSource* source, const Paper& paper)
{
    CVrxTraceScope trace(kFileId, 4);
    // Only the pointer is kept, and painting calls through it later, so the source has to live as
    // long as it is set here.
    source_ = source;
    paper_ = paper;
    current_ = 1;
    return Repaginate();
}

int CKepPreviewView::SetPaper(const Paper& paper)
{
    CVrxTraceScope trace(kFileId, 5);
    paper_ = paper;
    return Repaginate();
}

int CKepPreviewView::Repaginate()
{
    CVrxTraceScope trace(kFileId, 6);
    // Stays 0 without a source or with an empty printable area; paintEvent then draws the bare
    // workspace.
    pageCount_ = 0;
    if (source_ != nullptr && paper_.printable.width() > 0 && paper_.printable.height() > 0) {
        // Laid out with the printer's resolution, so that the pages break where they will print.
        QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
        // Qt takes dots per metre: 600 dots per inch / 0.0254 gives 23622.
        const int dotsPerMetre = int(std::lround(paper_.resolution / 0.0254));
        probe.setDotsPerMeterX(dotsPerMetre);
        probe.setDotsPerMeterY(dotsPerMetre);
        KepPainterDC dc(probe);
        pageCount_ = source_->Paginate(
            dc, {paper_.printable.width(), paper_.printable.height(), paper_.resolution, paper_.resolution});
    }
    // A report that became shorter shows its last page.
    current_ = std::clamp(current_, 1, std::max(1, pageCount_));
    UpdateSize();
    // The handler runs inside this call and may read the view back, so page count and current page
    // must be settled by now.
    OnDisplayPageNumber();
    update();
    return pageCount_;
}

void CKepPreviewView::ShowPage(int page)
{
    CVrxTraceScope trace(kFileId, 7);
    // Numbers out of range land on the nearest page, so NextPage on the last page changes nothing
    // and reports nothing. With no pages the result is 1.
    const int page2 = std::clamp(page, 1, std::max(1, pageCount_));
    if (page2 == current_)
        return;
    current_ = page2;
    OnDisplayPageNumber();
    update();
}

void CKepPreviewView::SetTwoPages(bool two)
{
    CVrxTraceScope trace(kFileId, 8);
    // The choice is kept while zoomed in, but GetShownPages answers 2 only once the zoom is back
    // at 0.
    twoPages_ = two;
    UpdateSize();
    OnDisplayPageNumber();
    update();
}

void CKepPreviewView::SetZoom(int zoom)
{
    CVrxTraceScope trace(kFileId, 9);
    // Callers may simply pass the current zoom plus or minus one; the ends hold.
    zoom_ = std::clamp(zoom, 0, kMaxZoom);
    UpdateSize();
    OnDisplayPageNumber();
    update();
}

double CKepPreviewView::FitScale() const
{
    CVrxTraceScope trace(kFileId, 10);
    // The parent's size counts, not this widget's own: zoomed in, the widget is larger than the
    // visible area, and a scale taken from it would grow with the zoom. For an area of 824 x 724
    // and paper of 5000 x 7000, one page has 800 x 700 pixels, and the smaller of 0.16 and 0.1
    // wins; two pages have 788 pixels for 10000 units, so 0.0788.
    const QWidget* area = parentWidget() != nullptr ? parentWidget() : this;
    const int shown = GetShownPages();
    const double width = std::max(1, area->width() - kMargin * (shown + 1));
    const double height = std::max(1, area->height() - 2 * kMargin);
    const double paperWidth = std::max(1, paper_.full.width()) * shown;
    return std::min(width / paperWidth, height / std::max(1, paper_.full.height()));
}

QRect CKepPreviewView::PageRect(int shown, double& scale) const
{
    CVrxTraceScope trace(kFileId, 11);
    // Zooming in shows the page at twice and four times its whole-page size.
    scale = FitScale() * (zoom_ == 0 ? 1 : zoom_ == 1 ? 2 : 4);
    const int w = int(std::lround(paper_.full.width() * scale));
    const int h = int(std::lround(paper_.full.height() * scale));
    // The pages and the gap between them are centred as one block, never closer than the margin to
    // the left or top. A 500 x 700 page in a widget of 824 x 724 starts at 162, 12.
    const int total = GetShownPages() * w + (GetShownPages() - 1) * kMargin;
    const int left = std::max(kMargin, (width() - total) / 2);
    const int top = std::max(kMargin, (height() - h) / 2);
    return QRect(left + shown * (w + kMargin), top, w, h);
}

QSize CKepPreviewView::sizeHint() const
{
    CVrxTraceScope trace(kFileId, 12);
    return QSize(600, 800);
}

void CKepPreviewView::UpdateSize()
{
    CVrxTraceScope trace(kFileId, 13);
    // With no minimum the resizable scroll area fits the widget to its viewport; the larger
    // minimum of a zoomed page is what brings up the scroll bars. A page of 1000 x 1400 asks for
    // 1024 x 1424.
    if (zoom_ == 0) {
        setMinimumSize(0, 0);
        return;
    }
    double scale = 0;
    const QRect page = PageRect(0, scale);
    setMinimumSize(GetShownPages() * (page.width() + kMargin) + kMargin, page.height() + 2 * kMargin);
}

void CKepPreviewView::OnDisplayPageNumber()
{
    CVrxTraceScope trace(kFileId, 14);
    // The two-page form stays while the last page stands alone.
    status_ = GetShownPages() == 2 ? FillNumbers(Form(kPagesOf, "Pages %u, %u of %u"), {current_, current_ + 1, pageCount_})
                        : FillNumbers(Form(kPageOf, "Page %u of %u"), {current_, pageCount_});
    if (onStatus_)
        onStatus_(status_);
}

void CKepPreviewView::paintEvent(QPaintEvent*)
{
    CVrxTraceScope trace(kFileId, 15);
    QPainter painter(this);
    // The pages lie on the workspace colour, outlined in the window-frame colour with a shadow
    // in the button-shadow colour. The workspace reaches one unit further so that at a
    // fractional screen scale the screen pixel the bottom and right edges end in is painted too.
    painter.fillRect(rect().adjusted(0, 0, 1, 1), SystemColor(COLOR_APPWORKSPACE));
    if (source_ == nullptr || pageCount_ <= 0)
        return;
    // The second condition leaves the right-hand place empty when the current page is the last.
    for (int shown = 0; shown < GetShownPages() && current_ + shown <= pageCount_; ++shown) {
        double scale = 0;
        const QRect page = PageRect(shown, scale);
        // The shadow comes first so that the paper and its outline cover where they overlap.
        painter.setPen(QPen(SystemColor(COLOR_BTNSHADOW), 3));
        painter.drawLine(page.right() + 2, page.top() + 3, page.right() + 2, page.bottom() + 2);
        painter.drawLine(page.left() + 3, page.bottom() + 2, page.right() + 2, page.bottom() + 2);
        painter.fillRect(page, Qt::white);
        painter.setPen(QPen(SystemColor(COLOR_WINDOWFRAME), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(page);

        painter.save();
        // Keeps the report's drawing off the outline; the restore below lifts the clip again
        // before the next page.
        painter.setClipRect(page.adjusted(1, 1, -1, -1));
        {
            KepPainterDC dc(painter);
            // The report draws in printer units from the printable area's corner, one pixel in
            // from the page's edge, which the outline takes.
            const QPoint offset = paper_.printable.topLeft() - paper_.full.topLeft();
            // As in GDI, window and viewport extents take effect only in a mode that allows
            // scaling, so the mode is set before them. The full paper maps onto the page
            // rectangle: at scale 0.1, a printable area 100 units in from the paper's edge starts
            // 10 pixels in, plus the one for the outline.
            dc.SetMapMode(MM_ANISOTROPIC);
            dc.SetWindowExt(paper_.full.width(), paper_.full.height());
            dc.SetViewportExt(page.width(), page.height());
            dc.SetViewportOrg(page.left() + 1 + int(std::lround(offset.x() * scale)),
                              page.top() + 1 + int(std::lround(offset.y() * scale)));
            source_->DrawPage(dc, current_ + shown);
        }
        painter.restore();
    }
}

void CKepPreviewView::wheelEvent(QWheelEvent* event)
{
    CVrxTraceScope trace(kFileId, 16);
    // Whole pages do not scroll; zoomed pages scroll in the surrounding area.
    if (zoom_ == 0) {
        // An accepted event stops here; an ignored one goes on to the parent, which does the
        // scrolling.
        event->accept();
        return;
    }
    event->ignore();
}

void CKepPreviewView::resizeEvent(QResizeEvent* event)
{
    CVrxTraceScope trace(kFileId, 17);
    QWidget::resizeEvent(event);
    // A zoomed page's minimum size follows the fit scale and so has to be worked out again; whole
    // pages have none.
    if (zoom_ != 0)
        UpdateSize();
}

int CKepPreviewView::PageAt(const QPoint& point) const
{
    CVrxTraceScope trace(kFileId, 20);
    if (source_ == nullptr || pageCount_ <= 0)
        return -1;
    // Runs through the same pages as paintEvent, so an empty second place or the grey between
    // pages counts as no page.
    for (int shown = 0; shown < GetShownPages() && current_ + shown <= pageCount_; ++shown) {
        double scale = 0;
        if (PageRect(shown, scale).contains(point))
            return shown;
    }
    return -1;
}

void CKepPreviewView::UpdateCursor(const QPoint& point)
{
    CVrxTraceScope trace(kFileId, 21);
    if (zoom_ < kMaxZoom && PageAt(point) >= 0)
        setCursor(MagnifyCursor());
    else
        setCursor(Qt::ArrowCursor);
}

void CKepPreviewView::mouseMoveEvent(QMouseEvent* event)
{
    CVrxTraceScope trace(kFileId, 22);
    UpdateCursor(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

void CKepPreviewView::mousePressEvent(QMouseEvent* event)
{
    CVrxTraceScope trace(kFileId, 23);
    const QPoint point = event->position().toPoint();
    // Other buttons and clicks beside the pages go to the base class.
    const int shown = event->button() == Qt::LeftButton ? PageAt(point) : -1;
    if (shown < 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    double scale = 0;
    const QRect page = PageRect(shown, scale);
    // The place is taken as fractions before the zoom changes, because pixel positions do not
    // survive it. A click at x 412 on a page from 162, 500 wide, is 0.5 across; on the zoomed page
    // from 12, 1000 wide, that is x 512.
    const double across = double(point.x() - page.left()) / std::max(1, page.width());
    const double down = double(point.y() - page.top()) / std::max(1, page.height());
    if (zoom_ == kMaxZoom) {
        SetZoom(0);
    } else {
        SetZoom(zoom_ + 1);
        CentreOn(shown, across, down);
    }
    // Zooming and scrolling can move the widget under a resting pointer, so the local point is
    // derived again from the global one.
    UpdateCursor(mapFromGlobal(event->globalPosition().toPoint()));
    event->accept();
}

void CKepPreviewView::CentreOn(int shown, double across, double down)
{
    CVrxTraceScope trace(kFileId, 24);
    QScrollArea* area = nullptr;
    // The direct parent is the area's viewport, so the search climbs until it meets the area
    // itself; outside any scroll area nothing happens.
    for (QWidget* widget = parentWidget(); widget != nullptr && area == nullptr; widget = widget->parentWidget())
        area = qobject_cast<QScrollArea*>(widget);
    if (area == nullptr)
        return;
    // The larger pages take their place in the area (and its scroll bars) before it scrolls.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    double scale = 0;
    // Asked for only now, as the page's position depends on the widget's new width and height.
    const QRect page = PageRect(shown, scale);
    const int x = page.left() + int(std::lround(across * page.width()));
    const int y = page.top() + int(std::lround(down * page.height()));
    // Margins of half the viewport leave the middle as the only spot that satisfies them: with a
    // viewport 800 wide, x 512 scrolls to 112.
    area->ensureVisible(x, y, area->viewport()->width() / 2, area->viewport()->height() / 2);
}
