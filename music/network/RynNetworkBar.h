#pragma once
#include "framework/frame/KepDialogBar.h"

#include <cstdint>
#include <vector>

class CKepButton;

// The row of buttons over the community pages: Back, Forward, Refresh, Search, Upload, Home,
// Songs, Forums and Logout. Each sends its application command; each is enabled only while
// the command's update handler enables it. The network zone also posts its deferred
// notifications through the bar to the view.
class CRynNetworkBar : public CKepDialogBar {
public:
    static constexpr int kBarId = 19;

    explicit CRynNetworkBar(QWidget* parent = nullptr);
    ~CRynNetworkBar() override;

    bool Create(QWidget* parent, int id);
    // Posts WM_COMMAND (bar id, code) with the bar as second parameter to the bar's parent.
    void PostNotify(uint16_t code);
    void OnUpdateCmdUI();
    CKepButton* GetButton(int controlId) const;
    static int CommandOf(int controlId);

    void GetSeparatorPositions(std::vector<int>& positions) const override;
    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;

protected:
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    void OnSize() override;

private:
    std::vector<CKepButton*> buttons_;
};
