#pragma once
#include "framework/windows/KepDialog.h"

#include <QPixmap>
#include <QRect>

#include <map>
#include <memory>
#include <string>

class CPlatformFile;
class CVrxHttpSocket;

// Fetches one file over HTTP while showing its name, where it comes from and the progress.
// When the address does not tell the file's type, a HEAD request asks the server for it
// first. The received bytes stay with the dialog until it is destroyed.
class CKepDownloadDlg : public CKepDialog {
public:
    using TypeTable = std::map<std::string, std::string>;  // extension to type name

    explicit CKepDownloadDlg(QWidget* parent = nullptr);
    ~CKepDownloadDlg() override;

    void Setup(const std::string& address, const std::string& location, const std::string& cookie,
               const TypeTable* types);
    // Writes the received body into the file; false when there is none.
    bool TakeBody(CPlatformFile& file) const;
    // The file title, ".", the extension; the title is a plain name safe to create in a folder.
    std::string GetFileName() const;

    bool IsHeadFirst() const { return headFirst_; }
    const std::string& GetTypeName() const { return typeName_; }
    const std::string& GetFileTitle() const { return fileTitle_; }
    const std::string& GetExtension() const { return extension_; }
    CVrxHttpSocket* GetSocket() const { return socket_.get(); }

protected:
    bool OnInitDialog() override;
    void OnTimer(int id) override;
    void OnCancel() override;
    LRESULT OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void OnFinished();
    void OnHeadAnswered();
    void ShowNames();
    int Message(int id, const std::string& second, unsigned style, int number = 0, const std::string& third = {});

    std::string address_;
    std::string location_;
    std::string cookie_;
    const TypeTable* types_ = nullptr;
    bool headFirst_ = false;
    std::string extension_;
    std::string typeName_;
    std::string fileTitle_;
    QRect iconRect_;
    QPixmap icon_;
    std::unique_ptr<CVrxHttpSocket> socket_;
};
