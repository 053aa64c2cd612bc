#pragma once
#include "framework/foundation/KepMidiMap.h"
#include "framework/windows/KepPropertyPage.h"
#include "music/events/RynPartRecord.h"
#include "platform/gdi/KepGdiTypes.h"
#include "framework/controls/KepValueComboBox.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CKepButton;
class CKepComboBox;
class CKepLightButton;
class CKepValueComboBox;
class CRynFormulaSettings;
class CRynSection;
class CRynSongSettings;
class QLabel;

// What the wizard's Type page chose, as the sheet answers the Tracks page's question 1060.
struct KesSongTypeChoice {
    uint16_t type = 0; // 1 song, 2 autostyle song, 3 style
    std::string styleName;
};
inline constexpr WPARAM kKesAskSongType = 1060;
inline constexpr WPARAM kKesSongTypeChosen = 1061;
inline constexpr WPARAM kKesTakeStyleSettings = 1062;

// The "Tracks" page of the song sheet: the product's eight part types as rows. The user
// includes or leaves out each part, chooses the channel and style of the style-driven parts,
// mutes them, tries their style and opens each part's own set-up sheet. Every change goes
// into the sheet's working song settings at once; the song takes them when the sheet applies.
class CSongTrackPage : public CKepPropertyPage {
public:
    static constexpr int kDialogId = 24832;
    static constexpr int kRowCount = 8;

    // A row's part and its form items (0 where the row has no such control).
    struct Row {
        uint16_t trackId;
        int include;
        int label;
        int mute;
        int channel;
        int style;
        int test;
        int setup;
    };
    static const std::array<Row, kRowCount> kRows;

    explicit CSongTrackPage(bool wizard);
    ~CSongTrackPage() override;

    // The section is the one the song plays first (null for a new song).
    void Attach(CRynSongSettings* settings, CRynFormulaSettings* chords, CRynFormulaSettings* scales,
                const CRynSection* section, bool partsLocked, bool setupLocked);
    // The new-song type chosen in the wizard (1 song, 2 autostyle song, 3 style) and its style.
    void SetChosenType(uint16_t type, const std::string& styleName);
    uint16_t GetChosenType() const { return type_; }

    // The controls of a row (null where the row has none, or before the page is shown).
    CKepLightButton* GetMuteLamp(int row) const { return lamps_[size_t(row)]; }
    CKepComboBox* GetChannelCombo(int row) const;
    CKepValueComboBox* GetStyleCombo(int row) const { return styles_[size_t(row)]; }
    CKepButton* GetSetupButton(int row) const { return setupButtons_[size_t(row)]; }
    CKepButton* GetTestButton(int row) const { return testButtons_[size_t(row)]; }
    const CKepMidiMap& GetRowNotes(int row) const { return notes_[size_t(row)]; }
    // The row of a part type, -1 for none.
    static int FindRow(uint16_t trackId);

    // Controls to working settings, and back.
    void CommitRows();
    void RefreshRows();
    // The row's include box or label was clicked.
    void OnIncludeClicked(int row, bool fromLabel);
    void OnChannelChanged(int row);
    void OnStyleChanged(int row);
    void OnMuteClicked(int row);
    void OnSetupClicked(int row);
    void OnTestClicked(int row);

    bool OnSetActive() override;
    void OnOK() override;
    void OnCancel() override;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool IsIncluded(int row) const;
    void SetIncluded(int row, bool on);
    void ApplyMainStyle();
    void ColourStyleCombos();
    void ColourTestButton(int row);
    KepColor RowBack(int row) const;
    KepColor RowText(int row) const;
    bool IsStyleDocument() const;
    bool OwnStyles() const;
    void ApplyStylePart(uint16_t trackId);
    // The band behind a row's controls, in page pixels.
    QRect RowBand(int row) const;
    void LayoutRows();

    bool wizard_;
    CRynSongSettings* settings_ = nullptr;
    CRynFormulaSettings* chords_ = nullptr;
    CRynFormulaSettings* scales_ = nullptr;
    bool partsLocked_ = false;
    bool setupLocked_ = false;
    uint16_t type_ = 0;
    std::string typeStyle_;
    bool refreshing_ = false;

    std::array<std::optional<RynPartRecord>, kRowCount> kept_;
    std::array<CKepMidiMap, kRowCount> notes_;
    std::array<CKepLightButton*, kRowCount> lamps_{};
    std::array<CKepComboBox*, kRowCount> channels_{};
    std::array<CKepValueComboBox*, kRowCount> styles_{};
    std::array<CKepButton*, kRowCount> testButtons_{};
    std::array<CKepButton*, kRowCount> setupButtons_{};
    std::vector<std::string> styleNames_;
    bool auditioning_ = false;
};
