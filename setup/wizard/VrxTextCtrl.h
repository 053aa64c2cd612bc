#pragma once
#include <QObject>

class QPlainTextEdit;

// Makes a multi-line edit of a form a text to read: the user can scroll, move the caret,
// select and copy, but not change the text; the caret keeps its place across focus changes.
class CVrxTextCtrl : public QObject {
public:
    explicit CVrxTextCtrl(QPlainTextEdit* edit);
    ~CVrxTextCtrl() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnTextSet();

    QPlainTextEdit* edit_;
    int length_ = 0;
    int caret_ = 0;
};
