#pragma once
#include "framework/windows/KepDialog.h"

#include <QPixmap>
#include <QRect>

#include <string>

// The modeless progress window shown while the embedded browser posts a song. It transfers
// nothing itself: it maps the browser's progress onto its bar, and its Cancel asks the owner
// (WM_COMMAND, control 1, code 1176) to stop the post and close it.
class CKepUploadDlg : public CKepDialog {
public:
    static constexpr uint16_t kNotifyCancel = 1176;

    explicit CKepUploadDlg(QWidget* parent = nullptr);
    ~CKepUploadDlg() override;

    // Splits 1..99: the first splitIn percent of the progress fill splitOut percent of the bar.
    bool Open(const std::string& caption, const std::string& file, const std::string& location, int splitIn,
              int splitOut, QWidget* owner);
    void SetProgress(int amount, int total);
    void Close();
    bool IsOpen() const { return open_; }
    int GetPosition() const { return lastPosition_; }
    int GetRepaintCount() const { return repaints_; }
    int ScalePercent(int amount, int total) const;

protected:
    bool OnInitDialog() override;
    void OnCancel() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Refresh();

    std::string caption_;
    std::string file_;
    std::string location_;
    int splitIn_ = 25;
    int splitOut_ = 75;
    QRect iconRect_;
    QPixmap icon_;
    int lastPosition_ = 0;
    int repaints_ = 0;
    bool open_ = false;
    QWidget* owner_ = nullptr;
};
