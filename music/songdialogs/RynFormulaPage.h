#pragma once
#include "framework/windows/KepPropertyPage.h"
#include "platform/gdi/KepGdiTypes.h"

#include <QFont>

class CRynFormula;
class CRynFormulaSettings;
class KepDC;
class QListWidget;

inline constexpr int RYN_CMD_CHORD_TYPES_APPLIED = 0xC100;
inline constexpr int RYN_CMD_SCALE_TYPES_APPLIED = 0xC101;

// The chord types or scale types page: lists one set of types and lets the user activate,
// order, create, edit, delete, audition and reset them. In the workspace options it edits
// the sheet's copy of the application's set; in a part's set-up it edits a copy of the
// song's set, and then only editing, auditioning and resetting the types the song uses.
class CRynFormulaPage : public CKepPropertyPage {
public:
    static constexpr int kDialogId = 8448;
    static constexpr int kCount = 11264;
    static constexpr int kList = 11265;
    static constexpr int kMoveUp = 11266;
    static constexpr int kMoveDown = 11267;
    static constexpr int kReset = 11268;
    static constexpr int kDelete = 11269;
    static constexpr int kEdit = 11270;
    static constexpr int kNew = 11271;
    static constexpr int kDeactivate = 11272;
    static constexpr int kActivate = 11273;
    static constexpr int kPlay = 11274;
    static constexpr int kNameHeading = 11275;
    static constexpr int kDegreesHeading = 11276;

    CRynFormulaPage();

    void AttachWorkspace(bool chord, CRynFormulaSettings* set);
    void AttachSong(bool chord, CRynFormulaSettings* songSet, const CRynFormulaSettings* workspaceSet, KepColor text,
                    KepColor background, uint16_t partId, bool readOnly);
    CRynFormulaSettings* GetFormulaSet() const { return set_; }
    bool IsChordPage() const { return chord_; }
    // Standard activations for the playing level; the sheet asks for it when the level changes.
    void ApplyStandardActivations(uint16_t level);

    // Row geometry: the degree columns share the row's right 68 % after the name column.
    static int ColumnX(int k, int n, int width, int allowance);
    int GetItemHeight() const { return itemHeight_; }
    void DrawRow(KepDC& dc, const KepRect& rect, int row, bool selected, bool focus) const;

    bool OnSetActive() override;
    void OnOK() override;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    LRESULT OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override;
    // The edit dialog for a type (id 0: a new one): true with the result on OK.
    virtual bool RunEditDialog(uint32_t id, bool locked, CRynFormula& result, bool& addToEnd);
    // The reset dialog: true with the chosen level and flags on OK.
    virtual bool RunResetDialog(uint16_t& level, uint16_t& flags);

private:
    QListWidget* List() const;
    int Selected() const;
    const CRynFormula* SelectedFormula() const;
    void FillList(int select);
    void UpdateCountText();
    void UpdateButtons();
    void PlaySelected(bool forced);
    void EditSelected();
    void NewFormula();
    void DeleteSelected();
    void MoveSelected(int step);
    void SetSelectedActive(bool active);
    void Reset();
    void Changed();

    bool chord_ = false;
    bool song_ = false;
    CRynFormulaSettings* set_ = nullptr;
    const CRynFormulaSettings* workspaceSet_ = nullptr;
    KepColor text_;
    KepColor background_;
    uint16_t partId_ = 0;
    uint8_t octave_ = 128;
    bool readOnly_ = false;
    bool pending_ = false;
    int itemHeight_ = 16;
    int allowance_ = 9;
    int width_ = 400;
    QFont boldFont_;
};
