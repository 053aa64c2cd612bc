#pragma once
#include "framework/windows/KepDialog.h"

#include <memory>
#include <string>

class CRynNetworkSettings;

// Edits the community login of the network settings (options mode, the Network Options
// command) or also takes the e-mail and password of one login (login mode). It never talks
// to the network; the caller stores the settings copy after OK.
class CRynNetworkLoginDlg : public CKepDialog {
public:
    explicit CRynNetworkLoginDlg(QWidget* parent = nullptr);
    ~CRynNetworkLoginDlg() override;

    // mode 0 options, 1 login; empty texts take the settings' login e-mail and password.
    void Setup(int mode, const CRynNetworkSettings& settings, const std::string& email, const std::string& password);
    bool IsChanged() const { return changed_; }
    const CRynNetworkSettings& GetSettings() const { return *settings_; }
    void GetLogin(std::string& email, std::string& password) const;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    void OnOK() override;

private:
    void UpdateControls();
    void UpdateOk();
    void OnMultipleUsers();
    void OnRememberPassword();
    void CommitEmail();
    void CommitPassword();
    bool LoginMode() const { return mode_ == 1; }

    int mode_ = 0;
    std::unique_ptr<CRynNetworkSettings> settings_;
    bool changed_ = false;
    std::string email_;
    std::string password_;
    bool emailEdited_ = false;
    bool passwordEdited_ = false;
    bool updating_ = false;
};
