#pragma once
#include "framework/windows/KepDialog.h"

#include <QRect>

#include <string>

// Asks what to do with a song or style just downloaded: open it, open it in a new window, or
// the third choice (save a song to a file, install a style).
class CRynDownloadActDlg : public CKepDialog {
public:
    static constexpr int kOpen = 1;
    static constexpr int kOpenNewWindow = 2;
    static constexpr int kSaveOrInstall = 3;

    explicit CRynDownloadActDlg(QWidget* parent = nullptr);
    ~CRynDownloadActDlg() override;

    // labelId: 10492 " Save %s To File" or 10493 " Install %s"; choice 0 means 1.
    void Setup(const std::string& fileName, const std::string& typeName, int labelId, int choice);
    int GetChoice() const { return choice_; }
    const std::string& GetFileTitle() const { return fileTitle_; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::string fileTitle_;
    std::string typeName_;
    std::string label_;
    QRect panel_;
    int choice_ = kOpen;
};
