/*
 * Declares a property page that keeps its state in one event set, m_edited, with the controls as a
 * view of it. The owner calls Attach before the window opens and reads the result through
 * GetPartSettings, which is current after each handled change and not just after OK.
 * SetPartSettings replaces the set from outside and refreshes the controls if there is a window.
 */
#pragma once
#include "framework/foundation/KepEventState.h"
#include "framework/windows/KepPropertyPage.h"
#include "platform/gdi/KepGdiTypes.h"

#include <string>
#include <vector>

class CKepButton;
class CKepKnobCtrl;
class CKepPropGridCtrl;
class CKepSliderCtrl;
class CRynSegment;
struct RynPartRecord;

// The Controls page: how one part sounds (level, pan, voice bank and voice, reverb, chorus and
// the part's playing modes), all kept as one set of set-up events, with voice and bar tests.
class CRynPartSetupPage : public CKepPropertyPage {
public:
    // Item ids of the dialog form. The slider, knob and grid are created in place of the first
    // three.
    enum : int {
        kLevel = 11445,
        kPan = 11446,
        kGrid = 11411,
        kTestVoice = 11372,
        kTestBar = 11901,
        kTestBarSolo = 11900,
        kReset = 11286,
    };
    // Grid rows that are not event types.
    enum : int32_t { kRowBank = 1, kRowCustomBank = 2, kRowVoice = 3 };

    CRynPartSetupPage();
    ~CRynPartSetupPage() override;

    void Attach(const RynPartRecord* part, const CKepEventState& settings, const CKepEventState* defaults,
                KepColor text, KepColor back, uint16_t sectionId, int32_t bar, const CRynSegment* segment,
                bool readOnly, bool isProtected, bool limited);
    const CKepEventState& GetPartSettings() const { return m_edited; }
    void SetPartSettings(const CKepEventState& settings);

    CKepPropGridCtrl* GetGrid() const { return m_grid; }
    CKepSliderCtrl* GetLevel() const { return m_level; }
    CKepKnobCtrl* GetPan() const { return m_pan; }
    // The level as its text shows it: "100%" or "[127]".
    std::string GetLevelText() const;
    // Where the level text stands on the page.
    QRect LevelRect() const;

    bool OnSetActive() override;
    void OnOK() override;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void BuildChoiceLists();
    void BuildRows();
    void LoadControls();
    void SaveControls();
    void SelectBankAndVoice(uint32_t choice, uint16_t bank, uint8_t program);
    void GetBankProgram(uint16_t& bank, uint8_t& program) const;
    void OnGridChanged();
    void FocusPastGrid(bool previous);
    void OnReset();
    void TestVoice(bool always);
    void TestBar(bool solo);
    bool Percent() const;

    uint16_t m_trackId = 0;
    uint8_t m_kind = 0;
    uint8_t m_channel = 128;
    // Borrowed, not owned. If null, OnReset keeps the present settings.
    const CKepEventState* m_defaults = nullptr;
    KepColor m_text = 0;
    KepColor m_back = 0xFFFFFF;
    bool m_readOnly = false;
    uint16_t m_sectionId = 0;
    int32_t m_bar = INT32_MIN;
    const CRynSegment* m_segment = nullptr;
    bool m_protected = false;
    bool m_limited = false;
    // Values and texts run in parallel by index. The grid rows point at these vectors, so they are
    // refilled in place.
    std::vector<int32_t> m_voiceValues, m_bankValues, m_sustainValues, m_changeValues, m_repeatValues, m_bendValues;
    std::vector<std::string> m_voiceTexts, m_bankTexts, m_sustainTexts, m_changeTexts, m_repeatTexts, m_bendTexts;
    // Above 10 means no usable octave, and TestVoice takes 5.
    uint8_t m_testOctave = 128;
    std::string m_definition;
    CKepEventState m_edited{false};
    std::vector<CKepButton*> m_buttons;
    // Made by the constructor, and deleted by the destructor unless a Qt parent has taken them
    // over.
    CKepSliderCtrl* m_level = nullptr;
    CKepKnobCtrl* m_pan = nullptr;
    CKepPropGridCtrl* m_grid = nullptr;
};
