#pragma once
#include <QCursor>
#include <QObject>
#include <QRect>

#include <string>

class QLabel;

// Makes a static text of a form a web link: blue text on no background, a hand cursor over
// the text only, and a click that opens the target (or the text itself when there is none).
class CVrxLinkCtrl : public QObject {
public:
    explicit CVrxLinkCtrl(QLabel* label);
    ~CVrxLinkCtrl() override;
    void SetLinkTarget(const std::string& target);
    const std::string& LinkTarget() const { return target_; }
    void SetLinkCursor(const QCursor& cursor);
    // Where the text lies inside the control, by its alignment.
    QRect GetLinkTextRect() const;
    // What a click opens.
    std::string ClickTarget() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Blue text on no background of its own: the page shows through.
    void ApplyLinkColours();

    QLabel* label_;
    std::string target_;
    QCursor cursor_ { Qt::PointingHandCursor };
};
