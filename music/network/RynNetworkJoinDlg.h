#pragma once
#include "framework/windows/KepDialog.h"

#include <string>

// Joins the community: a member name and a login email (typed twice) go to the site's join
// request through the connect dialog, and the site's reply decides. DoModal: 1 when the site
// created the account, 2 otherwise.
class CRynNetworkJoinDlg : public CKepDialog {
public:
    explicit CRynNetworkJoinDlg(QWidget* parent = nullptr);
    ~CRynNetworkJoinDlg() override;

    void Setup(const std::string& joinFormat, const std::string& reminderFormat, const std::string& baseAddress);
    const std::string& GetEmail() const { return email_; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;

private:
    void JoinNow();
    void Trim(int id);

    std::string joinFormat_;
    std::string reminderFormat_;
    std::string baseAddress_;
    std::string name_;
    std::string email_;
    std::string confirmation_;
};
