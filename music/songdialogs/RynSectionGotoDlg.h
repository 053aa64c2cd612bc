#pragma once
#include "framework/windows/KepDialog.h"
#include "music/tracks/RynMarkerIndex.h"

#include <cstdint>
#include <string>

class CKepComboBox;
class CRynBarComboBox;

// Go To Location: the start or end of the section, a bar by its label, or a marker's first bar.
class CRynSectionGotoDlg : public CKepDialog {
public:
    static constexpr int kDialogId = 8483;
    static constexpr int kStart = 11537;
    static constexpr int kBar = 11539;
    static constexpr int kMarker = 11541;
    static constexpr int kEnd = 11542;
    static constexpr int kBarList = 11543;
    static constexpr int kMarkerList = 11415;

    explicit CRynSectionGotoDlg(QWidget* parent = nullptr);
    void Setup(
        int32_t pickups, int32_t bars, const std::string& markers, int32_t bar, bool preferBar, bool preferMarker);
    int32_t GetLocation() const { return m_location; }
    CRynBarComboBox* GetBarList() const { return m_barList; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    void OnOK() override;

private:
    int Mode() const;
    void UpdateControls();

    CRynMarkerIndex m_markers;
    CRynBarComboBox* m_barList = nullptr;
    int32_t m_pickups = 0;
    int32_t m_bars = 0;
    int32_t m_location = INT32_MIN;
    bool m_preferBar = false;
    bool m_preferMarker = false;
};
