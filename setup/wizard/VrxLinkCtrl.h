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
    void SetLinkTarget(const std::string& target) { target_ = target; }
    const std::string& LinkTarget() const { return target_; }
    void SetLinkCursor(const QCursor& cursor) { cursor_ = cursor; }
    // Where the text lies inside the control, by its alignment.
    QRect GetLinkTextRect() const;
    // What a click opens.
    std::string ClickTarget() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* label_;
    std::string target_;
    QCursor cursor_ { Qt::PointingHandCursor };
};
