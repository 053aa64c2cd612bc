#pragma once
#include "framework/windows/KepPropertyPage.h"
#include "platform/gdi/KepGdiTypes.h"

#include <cstdint>
#include <string>
#include <vector>

class CKepButton;
class CKepIconListBox;
class CKepPropGridCtrl;
class CRynSongSettings;
class CRynStyleManager;
struct KepDrawItemStruct;

// What the user chose for a new song on the Type page; the sheet builds the song's sections
// from it.
struct RynSongTypeChoices {
    uint16_t songType = 2; // 1 Standard, 2 Autostyle, 3 New Style
    std::string styleName;
    int32_t substyles = 2; // 1 A only ... 4 A + B + C + D
    uint16_t timeSig = 0x0404;
    uint16_t timeSig2 = 0;
    uint16_t timeSig3 = 0;
    uint16_t timeSig4 = 0;
    int32_t songLength = 8;
    int32_t pickupLength = 0;
    int32_t mainLength = 4;
    int32_t fillLength = 1;
    int32_t introLength = 1;
    int32_t endingLength = 2;
};

// The "Type" page, the first page of the new-song wizard: a standard song, an autostyle song
// or a new style, with the meter, the length and pickup, the style, and for a style its
// substyles, further meters and fragment lengths. Moving on resets the sheet's working song
// settings for that kind of song.
class CRynSongTypePage : public CKepPropertyPage {
public:
    static constexpr int kDialogId = 8497;
    static constexpr int kTypeList = 11615;
    static constexpr int kGrid = 11411;
    static constexpr int kTestStyle = 11616;
    // The sheet is told the song type with this notification whenever it changes.
    static constexpr int kTypeNotice = 1061;
    enum : uint16_t { kStandard = 1, kAutostyle = 2, kNewStyle = 3 };
    enum : int32_t {
        kRowMeter = 101,
        kRowLength = 102,
        kRowPickup = 103,
        kRowSubstyles = 104,
        kRowMeter2 = 105,
        kRowMeter3 = 106,
        kRowMeter4 = 107,
        kRowMain = 108,
        kRowFill = 109,
        kRowIntro = 110,
        kRowEnding = 111,
        kRowStyle = 112,
    };

    // The style library is the application's unless another is given.
    explicit CRynSongTypePage(CRynStyleManager* styles = nullptr);
    ~CRynSongTypePage() override;

    // Before the wizard starts: the working song settings, and every choice at its default.
    void Setup(CRynSongSettings* settings);
    const RynSongTypeChoices& GetChoices() const { return m_choices; }

    CKepPropGridCtrl* GetGrid() const { return m_grid; }
    CKepIconListBox* GetTypeList() const { return m_types; }
    void OnCancel() override;
    LRESULT OnWizardNext() override;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    LRESULT OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void BuildLists();
    void PlaceGrid();
    void BuildRows();
    void AddRow(int32_t id, int32_t value);
    void StoreValues();
    void OnTypeChange();
    void OnGridChange();
    void AdoptStyleParts();
    void OnTestStyle();
    void StopPreview();
    std::string RowLabel(int32_t id) const;

    CRynSongSettings* m_settings = nullptr;
    CRynStyleManager* m_styles = nullptr;
    RynSongTypeChoices m_choices;
    QRect m_gridRect;
    int m_buttonHeight = 0;
    CKepIconListBox* m_types = nullptr;
    CKepPropGridCtrl* m_grid = nullptr;
    std::vector<CKepButton*> m_buttons;
    KepLogFont m_boldFont;
    std::vector<int32_t> m_meterValues, m_optionalMeterValues, m_substyleValues, m_mainValues, m_shortValues,
        m_styleValues;
    std::vector<std::string> m_meterTexts, m_optionalMeterTexts, m_substyleTexts, m_mainTexts, m_shortTexts,
        m_styleTexts;
};
