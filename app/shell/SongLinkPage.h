#pragma once
#include "app/shell/SongLinkDiagram.h"
#include "framework/windows/KepPropertyPage.h"

#include <array>

class CRynSongSettings;
class QLabel;

// The "Links" page of the song sheet: the diagram of how the song's parts follow each other,
// and a check box for each link option between two present parts. Each box sets or clears one
// flag of the following part's link to its leader in the sheet's working song settings.
class CSongLinkPage : public CKepPropertyPage {
public:
    static constexpr int kDialogId = 24833;
    static constexpr int kDiagramArea = 27721;

    // One option: its check box and label, its pair, the part whose link it is (target) and
    // the part it points to (source), and the flag.
    struct Option {
        int check;
        int label;
        int pair;
        uint16_t source;
        uint16_t target;
        uint16_t flag;
    };
    static const std::array<Option, 12> kOptions;

    CSongLinkPage();

    void Attach(CRynSongSettings* settings, bool partsLocked);
    const SongLinkLayout& GetLayout() const { return layout_; }
    SongLinkColours GetColours() const;
    // Draws the diagram as the page shows it.
    void DrawDiagram(KepDC& dc) const;
    // Shows, enables and checks the rows from the working settings.
    void RefreshRows();

    bool OnSetActive() override;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void OnCheck(int row, bool fromLabel);

    CRynSongSettings* settings_ = nullptr;
    bool partsLocked_ = false;
    SongLinkLayout layout_{};
};
