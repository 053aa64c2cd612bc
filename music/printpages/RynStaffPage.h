#pragma once
#include "framework/controls/KepPropRow.h"
#include "framework/windows/KepPropertyPage.h"

#include <cstdint>
#include <string>
#include <vector>

class CKepButton;
class CKepCheckListBox;
class CKepDisplaySettings;
class CKepPropGridCtrl;
class CRynSongSettings;
class CRynStaffSettings;

// The "Staff" page: which tracks the staff notation shows and in which order, each track's
// clef, ledger lines, text fitting, slash chords and control-track options, and the notation
// options in a grid. It edits a copy: the staff sheet's printout settings (kind 0, applied by
// the page with command 0xC107) or a song's own staff settings (kind 1, applied by the host).
class CRynStaffPage : public CKepPropertyPage {
public:
    static constexpr int kDialogId = 8522;
    static constexpr int kActiveLabel = 11763;
    static constexpr int kTrackList = 11762;
    static constexpr int kMoveUp = 11545;
    static constexpr int kMoveDown = 11546;
    static constexpr int kClef = 11764;
    static constexpr int kLegers = 11765;
    static constexpr int kFit = 11769;
    static constexpr int kSlash = 11773;
    static constexpr int kClefLabel = 11766;
    static constexpr int kLegersLabel = 11767;
    static constexpr int kFitLabel = 11768;
    static constexpr int kSlashLabel = 11770;
    static constexpr int kVolume = 11445;
    static constexpr int kTempo = 11313;
    static constexpr int kMarkers = 11534;
    static constexpr int kGrid = 11411;
    static constexpr int kUseSong = 11775;
    static constexpr int kTrackColor = 11789;
    static constexpr int kReset = 11286;
    static constexpr int kApplyCommand = 0xC107;

    CRynStaffPage();
    ~CRynStaffPage() override;

    // Must be called before the sheet opens; answers the copy's kind (0 printout, 1 song).
    uint16_t Attach(CRynStaffSettings* settings, const CRynSongSettings* song,
                    const CKepDisplaySettings* display = nullptr);
    bool IsPrintMode() const { return printMode_; }
    CKepCheckListBox* TrackList() const { return list_; }
    CKepPropGridCtrl* Grid() const { return grid_; }
    int GetActiveCount() const { return activeCount_; }
    bool IsActiveCountAlarm() const { return activeCount_ == 0; }

    void OnOK() override;
    bool OnSetActive() override;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;

private:
    struct ValueList {
        std::vector<int32_t> values;
        std::vector<std::string> texts;
    };

    void Refresh();
    void FillTrackList();
    void ShowTrackOptions();
    void FillOptionsGrid();
    CKepPropRow MakeRow(int id) const;
    int32_t OptionValue(int id) const;
    void SetOption(int id, int32_t value);
    void OnGridValueChanged();
    void OnGridTab(uint16_t code);
    void UpdateEnabling();
    void UpdateActiveCount();
    void OnChecksChanged();
    void MoveTrack(bool up);
    void OnReset();
    // The settings item of a list entry, found by its track id so that items without an
    // entry never shift the others.
    int ItemOfEntry(int entry) const;
    bool IsCounted(uint16_t trackId) const;
    std::string Expand(const std::string& text) const;

    CRynStaffSettings* settings_ = nullptr;
    const CRynSongSettings* song_ = nullptr;
    const CKepDisplaySettings* display_ = nullptr;
    bool printMode_ = false;
    int activeCount_ = 0;
    std::string labelTemplate_;
    std::vector<std::string> rowNames_;
    CKepCheckListBox* list_ = nullptr;
    CKepPropGridCtrl* grid_ = nullptr;
    std::vector<CKepButton*> moveButtons_;
    ValueList quant_, octaved_, staveBars_, noteNames_, acciHarm_, acciSpace_, tailBeam_, barNums_, barDiv_,
        partTitles_;
    bool loading_ = false;
};
