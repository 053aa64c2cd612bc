#pragma once
#include "framework/windows/KepDialog.h"
#include "platform/gdi/KepGdiTypes.h"

#include <QFont>
#include <QRect>

#include <string>

class QPlainTextEdit;

// A long read-only text in a dialog sized to its content in characters, with a heading,
// Select All and Copy Text.
class CKepTextLogDlg : public CKepDialog {
public:
    explicit CKepTextLogDlg(QWidget* parent = nullptr, uint16_t helpContext = 0);

    // Texts in Windows-1252; a null caption keeps the form's.
    void SetContent(const char* caption, const std::string& heading, const std::string& body, const QFont& font,
                    KepColor text, KepColor background, int columns, int rows);
    QSize WantedSize() const { return wanted_; }
    QPlainTextEdit* Editor() const;
    QRect HeadingRect() const { return heading_; }
    const std::string& GetHeading() const { return headingText_; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::string caption_;
    bool hasCaption_ = false;
    std::string headingText_;
    std::string body_;
    QFont font_;
    KepColor text_ = 0;
    KepColor background_ = 0xFFFFFF;
    QSize wanted_;
    QRect heading_;
};
