/*
 * Keeps a pixel scroll position over a virtual surface and paints the part that shows.
 * SetScrollSizes derives unit, range and page from the current window and puts the position at 0;
 * bar actions, wheel and ScrollTo then become signed deltas that ScrollBy clamps and applies. Bars
 * count in units and the position in pixels, so the unit stands between the two. Painting reads
 * the position and either calls PaintContent directly or copies from window-sized tiles, kept most
 * recently used first.
 */
#include "framework/controls/KepScrollCtrl.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "platform/core/MulDiv.h"

#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

namespace {
constexpr uint16_t kFileId = 1082;

// Finds how many pixels one bar unit stands for, a power of two that keeps the bar's range at
// 32700 or less. An excess up to 32700, negative included, gives 1; 40000 gives 2 and a range of
// 20000; 100000 gives 4 and a range of 25000.
int32_t UnitFor(int64_t excess) {
    CVrxTraceScope trace(kFileId, 5);
    int32_t unit = 1;
    if (excess > 32700) {
        // Doubling goes on while the unit before the doubling, times 65400, is below the excess.
        int64_t before = 0;
        do {
            before = unit;
            unit *= 2;
        } while (before * 65400 < excess);
    }
    return unit;
}
}  // namespace

CKepScrollCtrl::CKepScrollCtrl(bool hasScrollBars, QWidget* parent) : CKepCtrl(parent), hasBars_(hasScrollBars) {
    CVrxTraceScope trace(kFileId, 6);
    if (hasBars_) {
        hbar_ = new QScrollBar(Qt::Horizontal, this);
        vbar_ = new QScrollBar(Qt::Vertical, this);
        connect(hbar_, &QScrollBar::actionTriggered, this, [this](int action) { OnBarAction(true, action); });
        connect(vbar_, &QScrollBar::actionTriggered, this, [this](int action) { OnBarAction(false, action); });
        connect(hbar_, &QScrollBar::sliderReleased, this, [this] {
            OnScroll(true, SB_THUMBPOSITION, hbar_->sliderPosition());
        });
        connect(vbar_, &QScrollBar::sliderReleased, this, [this] {
            OnScroll(false, SB_THUMBPOSITION, vbar_->sliderPosition());
        });
        // The wheel over a bar scrolls as it does over the content.
        hbar_->installEventFilter(this);
        vbar_->installEventFilter(this);
    }
}

// Qt raises actionTriggered once the slider position is set for the action but before the value
// follows, so the position read here is the wanted one and the value set here is the one that
// stays.
void CKepScrollCtrl::OnBarAction(bool horizontal, int action) {
    CVrxTraceScope trace(kFileId, 7);
    QScrollBar* bar = horizontal ? hbar_ : vbar_;
    int code = -1;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
    case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
    case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
    case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
    case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
    case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
    case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
    default: break;
    }
    if (code >= 0)
        OnScroll(horizontal, code, bar->sliderPosition());
    // The bar shows where the control went, not where the bar's own step would have put it
    // (a refused or clamped scroll leaves the position as it was).
    const QSignalBlocker block(bar);
    bar->setValue((horizontal ? x_ / unitX_ : y_ / unitY_));
}

void CKepScrollCtrl::SyncScrollBars() {
    CVrxTraceScope trace(kFileId, 18);
    if (hbar_ == nullptr || vbar_ == nullptr)
        return;
    const QSignalBlocker blockH(hbar_);
    const QSignalBlocker blockV(vbar_);
    if (hbar_->value() != x_ / unitX_)
        hbar_->setValue(x_ / unitX_);
    if (vbar_->value() != y_ / unitY_)
        vbar_->setValue(y_ / unitY_);
}

KepPoint CKepScrollCtrl::ClientToVirtual(KepPoint point, int32_t offsetX, int32_t offsetY) {
    CVrxTraceScope trace(kFileId, 19);
    return KepPoint{point.x + offsetX, point.y + offsetY};
}

KepRect CKepScrollCtrl::ClientToVirtual(const KepRect& rect, int32_t offsetX, int32_t offsetY) {
    CVrxTraceScope trace(kFileId, 20);
    return KepRect{rect.left + offsetX, rect.top + offsetY, rect.right + offsetX, rect.bottom + offsetY};
}

KepPoint CKepScrollCtrl::VirtualToClient(KepPoint point, int32_t offsetX, int32_t offsetY) {
    CVrxTraceScope trace(kFileId, 21);
    return KepPoint{point.x - offsetX, point.y - offsetY};
}

KepRect CKepScrollCtrl::VirtualToClient(const KepRect& rect, int32_t offsetX, int32_t offsetY) {
    CVrxTraceScope trace(kFileId, 22);
    return KepRect{rect.left - offsetX, rect.top - offsetY, rect.right - offsetX, rect.bottom - offsetY};
}

// Returning true keeps the bar from also stepping by itself. In this class the wheel scrolls up
// and down even over the horizontal bar.
bool CKepScrollCtrl::eventFilter(QObject* watched, QEvent* event) {
    CVrxTraceScope trace(kFileId, 8);
    if (event->type() == QEvent::Wheel && (watched == hbar_ || watched == vbar_)) {
        wheelEvent(static_cast<QWheelEvent*>(event));
        return true;
    }
    return CKepCtrl::eventFilter(watched, event);
}

// Room for both bars is taken off even when one is hidden; otherwise the range would depend on
// which bars show, and that depends on the range.
KepRect CKepScrollCtrl::GetAvailableClientRect() const {
    CVrxTraceScope trace(kFileId, 9);
    KepRect r{0, 0, width(), height()};
    if (hasBars_) {
        const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        r.right = std::max(0, r.right - extent);
        r.bottom = std::max(0, r.bottom - extent);
    }
    return r;
}

KepRect CKepScrollCtrl::GetViewRect() const {
    CVrxTraceScope trace(kFileId, 10);
    return KepRect{0, 0, width(), height()};
}

// Range, page and bar geometry come from the size at the time of the call, and OnSize of this
// class does not renew them, so call this again after a resize. The position goes back to 0; a
// caller that wants to keep its place must restore it. With 300 pixels available and 1000 virtual,
// the unit is 1, the range 700 and the page 300; a surface that fits gets 0 for both.
void CKepScrollCtrl::SetScrollSizes(int32_t virtualWidth, int32_t virtualHeight, int32_t lineX, int32_t lineY) {
    CVrxTraceScope trace(kFileId, 1);
    const KepRect available = GetAvailableClientRect();
    const int32_t w = available.Width();
    const int32_t h = available.Height();
    virtualW_ = virtualWidth;
    virtualH_ = virtualHeight;
    lineX_ = lineX;
    lineY_ = lineY;
    const int64_t excessX = static_cast<int64_t>(virtualWidth) - w;
    const int64_t excessY = static_cast<int64_t>(virtualHeight) - h;
    unitX_ = UnitFor(excessX);
    unitY_ = UnitFor(excessY);
    rangeX_ = w < virtualWidth ? static_cast<int32_t>(excessX / unitX_) : 0;
    pageX_ = w < virtualWidth ? w / unitX_ : 0;
    rangeY_ = h < virtualHeight ? static_cast<int32_t>(excessY / unitY_) : 0;
    pageY_ = h < virtualHeight ? h / unitY_ : 0;
    x_ = y_ = 0;
    if (hasBars_) {
        updatingBars_ = true;
        const QSignalBlocker blockH(hbar_);
        const QSignalBlocker blockV(vbar_);
        hbar_->setRange(0, rangeX_);
        hbar_->setPageStep(pageX_);
        hbar_->setSingleStep(std::max(1, lineX_ / unitX_));
        hbar_->setValue(0);
        vbar_->setRange(0, rangeY_);
        vbar_->setPageStep(pageY_);
        vbar_->setSingleStep(std::max(1, lineY_ / unitY_));
        vbar_->setValue(0);
        const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        hbar_->setGeometry(0, height() - extent, std::max(0, width() - extent), extent);
        vbar_->setGeometry(width() - extent, 0, extent, std::max(0, height() - extent));
        hbar_->setVisible(rangeX_ > 0);
        vbar_->setVisible(rangeY_ > 0);
        updatingBars_ = false;
    }
    update();
}

// ScrollBy counts toward the start, hence the reversed signs: from 100 to 140 is a delta of -40.
bool CKepScrollCtrl::ScrollTo(int32_t x, int32_t y) {
    CVrxTraceScope trace(kFileId, 11);
    if (x == x_ && y == y_)
        return false;
    return ScrollBy(x_ - x, y_ - y, false);
}

// Positive deltas move toward the start. The target is clamped in 64 bits, so a huge delta cannot
// overflow, and the delta is rebuilt from it: at x 30, a dx of 50 becomes 30. False means nothing
// moved. The unnamed argument is true for user input; it has no effect here but reaches overrides.
bool CKepScrollCtrl::ScrollBy(int32_t dx, int32_t dy, bool) {
    CVrxTraceScope trace(kFileId, 2);
    const int64_t maxX = static_cast<int64_t>(rangeX_) * unitX_;
    const int64_t maxY = static_cast<int64_t>(rangeY_) * unitY_;
    dx = static_cast<int32_t>(x_ - std::clamp<int64_t>(static_cast<int64_t>(x_) - dx, 0, maxX));
    dy = static_cast<int32_t>(y_ - std::clamp<int64_t>(static_cast<int64_t>(y_) - dy, 0, maxY));
    if (dx == 0 && dy == 0)
        return false;
    x_ -= dx;
    y_ -= dy;
    if (hasBars_) {
        const QSignalBlocker blockH(hbar_);
        const QSignalBlocker blockV(vbar_);
        hbar_->setValue(x_ / unitX_);
        vbar_->setValue(y_ / unitY_);
    }
    // The face is painted from the scroll position; the off-screen copy makes a full
    // repaint as cheap as moving the pixels.
    update();
    if (capacity_ > 0)
        repaint();
    return true;
}

// The thumb is in bar units and counts only for the two thumb codes. A page moves 95 percent of
// the visible size, 190 pixels of 200, so a strip of the old view stays in sight.
void CKepScrollCtrl::OnScroll(bool horizontal, int code, int thumb) {
    CVrxTraceScope trace(kFileId, 12);
    const int32_t position = horizontal ? x_ : y_;
    const int32_t unit = horizontal ? unitX_ : unitY_;
    const int32_t range = horizontal ? rangeX_ : rangeY_;
    const int32_t line = horizontal ? lineX_ : lineY_;
    const int32_t page = MulDiv((horizontal ? pageX_ : pageY_) * unit, 95, 100);
    const int32_t end = range * unit;
    int32_t delta = 0;  // positive moves toward the start
    switch (code) {
    case SB_LINEUP: delta = std::min(line, position); break;
    case SB_LINEDOWN: delta = -std::min(line, end - position); break;
    case SB_PAGEUP: delta = std::min(page, position); break;
    case SB_PAGEDOWN: delta = -std::min(page, end - position); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        // A thumb beyond the range is dropped, not clamped.
        if (thumb > range)
            return;
        delta = position - thumb * unit;
        break;
    default: return;
    }
    if (horizontal)
        ScrollBy(delta, 0, true);
    else
        ScrollBy(0, delta, true);
}

void CKepScrollCtrl::wheelEvent(QWheelEvent* event) {
    CVrxTraceScope trace(kFileId, 13);
    ScrollBy(0, wheelY_.Take(event->angleDelta().y(), lineY_), true);
    event->accept();
}

void CKepScrollCtrl::OnSize() {
    CVrxTraceScope trace(kFileId, 14);
    tiles_.clear();
    tileRect_ = capacity_ > 0 ? GetViewRect() : KepRect{};
}

// Shrinking drops tiles from the back of the list, the least recently used ones. A negative
// capacity leaves the cache as it was.
void CKepScrollCtrl::SetTileCache(bool enable, int capacity) {
    CVrxTraceScope trace(kFileId, 3);
    if (capacity < 0) {
        AssertFail(477);
        return;
    }
    capacity_ = enable ? capacity : 0;
    while (static_cast<int>(tiles_.size()) > capacity_)
        tiles_.pop_back();
    tileRect_ = capacity_ > 0 ? GetViewRect() : KepRect{};
}

// A derived class that shows content has to override this.
void CKepScrollCtrl::PaintContent(KepDC&, const KepRect&, int32_t, int32_t) {
    CVrxTraceScope trace(kFileId, 4);
    AssertFail(142);
}

void CKepScrollCtrl::PaintOverlay(KepDC&, const KepRect&, int32_t, int32_t) {}

void CKepScrollCtrl::OnDraw(KepDC& dc) {
    CVrxTraceScope trace(kFileId, 15);
    const KepRect client{0, 0, width(), height()};
    if (capacity_ > 0)
        PaintTiles(dc, client);
    else
        PaintContent(dc, client, x_, y_);
    // Painted last and straight onto the window, the overlay lies over the content and stays out
    // of the cached tiles.
    PaintOverlay(dc, client, x_, y_);
}

// Returns a cached tile or paints it through PaintContent, with the tile's corner as the offset. A
// hit is not painted again, so changed content needs ClearTileCache first. The reference holds
// only until a later fetch evicts the tile.
const CKepScrollCtrl::Tile& CKepScrollCtrl::FetchTile(int column, int row) {
    CVrxTraceScope trace(kFileId, 16);
    // Tiles are fetched only while the control keeps a cache.
    if (capacity_ <= 0)
        AssertFail(513);
    for (auto it = tiles_.begin(); it != tiles_.end(); ++it) {
        if (it->column == column && it->row == row) {
            tiles_.splice(tiles_.begin(), tiles_, it);
            return tiles_.front();
        }
    }
    Tile tile;
    if (static_cast<int>(tiles_.size()) >= capacity_ && !tiles_.empty()) {
        tile = std::move(tiles_.back());  // the least recently used tile's bitmap is reused
        tiles_.pop_back();
    }
    // A reused bitmap of the right size still holds the old tile's pixels, so PaintContent must
    // cover its whole rectangle.
    if (tile.bitmap.Width() != tileRect_.Width() || tile.bitmap.Height() != tileRect_.Height())
        tile.bitmap.Create(tileRect_.Width(), tileRect_.Height());
    {
        // The inner block ends the memory DC before the bitmap moves into the list.
        auto memory = KepCreateBitmapDC(tile.bitmap);
        PaintContent(*memory, KepRect{0, 0, tileRect_.Width(), tileRect_.Height()}, column * tileRect_.Width(),
                     row * tileRect_.Height());
    }
    tile.column = column;
    tile.row = row;
    tiles_.push_front(std::move(tile));
    return tiles_.front();
}

// A tile is as large as the view, so the view touches at most two columns and two rows. With tiles
// 400 wide and x_ at 500, column 1 supplies its pixels 100 to 400 at the left, and column 2 its
// first 100 at client x 300. The last tile can reach past the surface's end, and PaintContent is
// then asked for that part too.
void CKepScrollCtrl::PaintTiles(KepDC& dc, const KepRect& update) {
    CVrxTraceScope trace(kFileId, 17);
    if (capacity_ <= 0) {
        AssertFail(608);
        return;
    }
    const int tw = tileRect_.Width();
    const int th = tileRect_.Height();
    if (tw <= 0 || th <= 0)
        return;
    const int firstColumn = x_ / tw;
    const int offsetX = x_ % tw;
    const int firstRow = y_ / th;
    const int offsetY = y_ % th;
    for (int dc_ = 0; dc_ < (offsetX != 0 ? 2 : 1); ++dc_) {
        for (int dr = 0; dr < (offsetY != 0 ? 2 : 1); ++dr) {
            // The piece of tile (column, row) that shows in the client.
            const int srcLeft = dc_ == 0 ? offsetX : 0;
            const int srcRight = dc_ == 0 ? tw : offsetX;
            const int srcTop = dr == 0 ? offsetY : 0;
            const int srcBottom = dr == 0 ? th : offsetY;
            const int dstLeft = dc_ == 0 ? 0 : tw - offsetX;
            const int dstTop = dr == 0 ? 0 : th - offsetY;
            const KepRect piece{dstLeft, dstTop, dstLeft + srcRight - srcLeft, dstTop + srcBottom - srcTop};
            const KepRect common{std::max(piece.left, update.left), std::max(piece.top, update.top),
                                 std::min(piece.right, update.right), std::min(piece.bottom, update.bottom)};
            if (common.left >= common.right || common.top >= common.bottom)
                continue;
            // Each piece is copied before the next fetch, which may recycle this bitmap; that is
            // why a capacity of 1 is enough.
            const Tile& tile = FetchTile(firstColumn + dc_, firstRow + dr);
            dc.BitBlt(common.left, common.top, common.Width(), common.Height(), tile.bitmap,
                      srcLeft + common.left - piece.left, srcTop + common.top - piece.top);
        }
    }
}
