#pragma once
#include <QWidget>

#include <functional>

class KepReportSource;

// The pages of a report drawn on screen: one or two pages side by side, whole or zoomed,
// each outlined with a shadow on white paper, drawn by the report in the printer's units
// scaled to the screen. Tells its status text ("Page n of m") whenever it changes.
class CKepPreviewView : public QWidget {
    Q_OBJECT
public:
    // The paper and its printable area in the printer's device units, and its resolution.
    struct Paper {
        QRect full;
        QRect printable;
        int resolution = 0;
    };
    static constexpr int kMaxZoom = 2;

    explicit CKepPreviewView(QWidget* parent = nullptr);

    // Lays the report out for the paper and shows its first page; answers the page count.
    int SetReport(KepReportSource* source, const Paper& paper);
    // Lays the report out again (after its options changed), keeping the page where it can.
    int Repaginate();
    // The same, on another paper or orientation.
    int SetPaper(const Paper& paper);

    KepReportSource* GetSource() const { return source_; }
    const Paper& GetPaper() const { return paper_; }
    int GetPageCount() const { return pageCount_; }
    int GetCurrentPage() const { return current_; }
    // Two pages show side by side only while whole pages are shown; zoomed in, the current page
    // stands alone.
    int GetShownPages() const { return twoPages_ && zoom_ == 0 ? 2 : 1; }
    bool IsTwoPages() const { return twoPages_; }
    int GetZoom() const { return zoom_; }
    QString GetStatusText() const { return status_; }

    void ShowPage(int page);
    void NextPage() { ShowPage(current_ + 1); }
    void PriorPage() { ShowPage(current_ - 1); }
    void SetTwoPages(bool two);
    void SetZoom(int zoom);
    bool CanGoNext() const { return current_ + GetShownPages() - 1 < pageCount_; }
    bool CanGoPrior() const { return current_ > 1; }

    void SetStatusHandler(std::function<void(const QString&)> handler) { onStatus_ = std::move(handler); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // A click on a page zooms in on the clicked place (from the deepest zoom, back to whole
    // pages); the pointer is a magnifier over a page while a click can zoom in.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // The screen rectangle of the shown page e (0 or 1) and the scale from printer units.
    QRect PageRect(int shown, double& scale) const;
    double FitScale() const;
    // The status text of the shown pages: "Page n of m" or, with two pages, "Pages n, n+1 of m".
    void OnDisplayPageNumber();
    void UpdateSize();
    // The shown page (0 or 1) under a point, -1 over none.
    int PageAt(const QPoint& point) const;
    void UpdateCursor(const QPoint& point);
    // Scrolls the surrounding area so that this place of the shown page (fractions of its
    // width and height) stands in the middle of the window, as far as the area scrolls.
    void CentreOn(int shown, double across, double down);

    KepReportSource* source_ = nullptr;
    Paper paper_;
    int pageCount_ = 0;
    int current_ = 1;
    bool twoPages_ = false;
    int zoom_ = 0;
    QString status_;
    std::function<void(const QString&)> onStatus_;
};
