#pragma once
#include "framework/controls/KepCtrl.h"
#include "platform/core/KepWheelSteps.h"
#include "platform/gdi/KepBitmap.h"

#include <list>

class QScrollBar;

// Scroll-bar codes.
inline constexpr int SB_LINEUP = 0;
inline constexpr int SB_LINEDOWN = 1;
inline constexpr int SB_PAGEUP = 2;
inline constexpr int SB_PAGEDOWN = 3;
inline constexpr int SB_THUMBPOSITION = 4;
inline constexpr int SB_THUMBTRACK = 5;
inline constexpr int SB_TOP = 6;
inline constexpr int SB_BOTTOM = 7;

// The base of controls that show a virtual surface larger than their window: a scroll
// position in pixels mapped onto scroll bars of any extent, scrolling by lines, pages,
// thumb and wheel, and optionally a cache of window-sized tiles of painted content.
class CKepScrollCtrl : public CKepCtrl {
public:
    explicit CKepScrollCtrl(bool hasScrollBars, QWidget* parent = nullptr);

    void SetScrollSizes(int32_t virtualWidth, int32_t virtualHeight, int32_t lineX, int32_t lineY);
    int32_t GetScrollX() const { return x_; }
    int32_t GetScrollY() const { return y_; }
    int32_t UnitX() const { return unitX_; }
    int32_t RangeX() const { return rangeX_; }
    int32_t PageY() const { return pageY_; }
    bool ScrollTo(int32_t x, int32_t y);
    virtual bool ScrollBy(int32_t dx, int32_t dy, bool fromUser);
    void OnScroll(bool horizontal, int code, int thumb = 0);
    KepRect GetAvailableClientRect() const;
    // Each bar shows the scroll position again where it shows another.
    void SyncScrollBars();
    // Between client and virtual coordinates, with the offset the caller gives (normally the
    // scroll position): to virtual adds it, to client takes it away.
    static KepPoint ClientToVirtual(KepPoint point, int32_t offsetX, int32_t offsetY);
    static KepRect ClientToVirtual(const KepRect& rect, int32_t offsetX, int32_t offsetY);
    static int32_t ClientToVirtual(int32_t x, int32_t offsetX) { return x + offsetX; }
    static KepPoint VirtualToClient(KepPoint point, int32_t offsetX, int32_t offsetY);
    static KepRect VirtualToClient(const KepRect& rect, int32_t offsetX, int32_t offsetY);
    static int32_t VirtualToClient(int32_t x, int32_t offsetX) { return x - offsetX; }
    virtual KepRect GetViewRect() const;
    void SetTileCache(bool enable, int capacity);
    void ClearTileCache() { tiles_.clear(); }
    size_t TileCount() const { return tiles_.size(); }
    bool IsUpdatingScrollBars() const { return updatingBars_; }
    QScrollBar* GetScrollBar(bool horizontal) const { return horizontal ? hbar_ : vbar_; }

protected:
    virtual void PaintContent(KepDC& dc, const KepRect& rect, int32_t offsetX, int32_t offsetY);
    virtual void PaintOverlay(KepDC& dc, const KepRect& rect, int32_t scrollX, int32_t scrollY);
    void OnDraw(KepDC& dc) override;
    void OnSize() override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // What the wheel turned short of a whole step, kept for the next event (up and down, sideways).
    KepWheelSteps wheelY_;
    KepWheelSteps wheelX_;

private:
    struct Tile {
        int column = 0;
        int row = 0;
        KepBitmap bitmap;
    };
    void PaintTiles(KepDC& dc, const KepRect& update);
    const Tile& FetchTile(int column, int row);
    void OnBarAction(bool horizontal, int action);

    bool hasBars_;
    QScrollBar* hbar_ = nullptr;
    QScrollBar* vbar_ = nullptr;
    int32_t virtualW_ = 0, virtualH_ = 0;
    int32_t unitX_ = 1, unitY_ = 1;
    int32_t lineX_ = 1, lineY_ = 1;
    int32_t rangeX_ = 0, rangeY_ = 0;
    int32_t pageX_ = 0, pageY_ = 0;
    int32_t x_ = 0, y_ = 0;
    bool updatingBars_ = false;
    int capacity_ = 0;
    KepRect tileRect_;
    std::list<Tile> tiles_;
};
