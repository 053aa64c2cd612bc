#pragma once
#include "platform/core/KepWheelSteps.h"
#include "platform/gdi/KepGdiTypes.h"

#include <QWidget>

#include <cstdint>
#include <memory>

class CKepIcon;
class KepDC;
class CKepTopicDrawer;
class CKepTopicManager;
class QScrollBar;

// The page of the Tutorials zone: one topic laid out for the window's width, scrolled in
// units of a body line, with a hand cursor over hot spots and a next-topic button below
// the text. Clicks are told to the parent as WM_COMMAND notifications.
class CKepTopicCtrl : public QWidget {
    Q_OBJECT
public:
    static constexpr uint16_t kNotifyHotSpot = 0x418;
    static constexpr uint16_t kNotifyNextTopic = 0x419;

    explicit CKepTopicCtrl(uint16_t cursorId, QWidget* parent = nullptr);
    ~CKepTopicCtrl() override;

    bool Create(QWidget* parent, int id);
    void SetSource(const CKepTopicManager* manager, bool insets, int numbering);
    // Shows a topic from its top; with keepPlace the line at the top of the view stays there
    // (the same topic shown again after the settings were read anew).
    void ShowTopic(int32_t number, bool keepPlace = false);
    // Display settings changed: new fonts, and the line at the top of the view stays there.
    void Relayout();
    void ApplyFonts();
    void LayoutPage(bool keepPlace);
    // Scrolls by whole units; positive values move back towards the start.
    void ScrollBy(int32_t dx, int32_t dy);
    // A scroll bar's code (0 line up, 1 line down, 2 page up, 3 page down, 4 and 5 the thumb).
    void OnScrollCode(bool vertical, int code, int32_t thumb);
    void Repaint() { update(); }

    uint16_t GetClickedSound() const { return clickedSound_; }
    CKepTopicDrawer* GetDrawer() const { return drawer_.get(); }
    int32_t GetUnit() const { return unit_; }
    int32_t GetVerticalPosition() const { return verticalPosition_; }
    int32_t GetVerticalRange() const { return verticalRange_; }
    int32_t GetHorizontalPosition() const { return horizontalPosition_; }
    int32_t GetHorizontalRange() const { return horizontalRange_; }
    const KepRect& GetNextButton() const { return nextButton_; }
    // The page drawn as it would be painted (tests look at it).
    QImage Render();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool DrawNextButton(KepDC& dc, const KepRect& button, bool fullColour);
    KepPoint ToDocument(QPoint point) const;
    int32_t ScrollBarWidth() const;
    void PlaceScrollBars();
    void SyncScrollBars();
    void OnScrollAction(bool vertical, int action);

    uint16_t cursorId_;
    std::unique_ptr<CKepTopicDrawer> drawer_;
    // The next-topic button's picture in the system's button shading colours; loaded when first drawn.
    std::unique_ptr<CKepIcon> nextIcon_;
    int32_t unit_ = 0;
    int32_t horizontalPage_ = 0;
    int32_t verticalPage_ = 0;
    int32_t horizontalRange_ = 0;
    int32_t verticalRange_ = 0;
    KepRect nextButton_{};
    bool layoutGuard_ = false;
    int32_t verticalPosition_ = 0;
    int32_t horizontalPosition_ = 0;
    int32_t savedPlace_ = 0;
    uint16_t clickedSound_ = 0;
    QScrollBar* vertical_ = nullptr;
    QScrollBar* horizontal_ = nullptr;
    // What the wheel turned short of a whole step, kept for the next event.
    KepWheelSteps wheel_;
};
