#pragma once
#include "framework/windows/KepDialog.h"

#include <QPixmap>
#include <QRect>

#include <memory>
#include <string>
#include <vector>

class CVrxHttpSocket;

// One direct request to the community site while "Looking for Network..." shows; the site's
// short reply comes back split into tokens. DoModal: 1 a reply with at least one token, 2
// cancelled or no address, 3 failed.
class CRynNetworkConnectDlg : public CKepDialog {
public:
    static constexpr int kReplied = 1;
    static constexpr int kCancelled = 2;
    static constexpr int kFailed = 3;

    explicit CRynNetworkConnectDlg(QWidget* parent = nullptr);
    ~CRynNetworkConnectDlg() override;

    void SetAddress(const std::string& address);
    int GetTokenCount() const { return static_cast<int>(tokens_.size()); }
    // The index must lie within 0..count-1 (std::invalid_argument otherwise).
    const std::string& GetToken(int index) const;
    // The tokens from the index to the last, joined with single blanks.
    std::string JoinTokens(int first) const;
    CVrxHttpSocket* GetSocket() const { return socket_.get(); }

protected:
    bool OnInitDialog() override;
    void OnTimer(int id) override;
    void OnCancel() override;
    LRESULT OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void OnFinished();

    bool cancelled_ = false;
    std::string address_;
    std::unique_ptr<CVrxHttpSocket> socket_;
    QRect iconRect_;
    QPixmap icon_;
    std::vector<std::string> tokens_;
};
