#pragma once
#include "framework/windows/KepPropertyPage.h"
#include "platform/gdi/KepGdiTypes.h"

class CKepDisplaySettings;
class CKepDisplayElement;
class KepDC;
class QComboBox;
class QListWidget;
struct KepDisplayElementDef;

inline constexpr int KEP_CMD_DISPLAY_APPLIED = 0xC000;

// The Display page of the workspace options: the display elements of the sheet's copy of
// the display settings, the face, switches, colour or image of the selected one, a preview
// of it with its partner, and resetting one or all elements to their defaults.
class CKepDisplayPage : public CKepPropertyPage {
public:
    static constexpr int kDialogId = 4352;
    static constexpr int kHeading = 7185;
    static constexpr int kElements = 7168;
    static constexpr int kFaceLabel = 7178;
    static constexpr int kFace = 7170;
    static constexpr int kImageLabel = 7183;
    static constexpr int kImage = 7182;
    static constexpr int kBold = 7175;
    static constexpr int kItalic = 7177;
    static constexpr int kUseImage = 7180;
    static constexpr int kColorLabel = 7179;
    static constexpr int kColor = 7171;
    static constexpr int kCustom = 7181;
    static constexpr int k3D = 7174;
    static constexpr int kPreviewGroup = 7184;
    static constexpr int kReset = 7169;
    static constexpr int kResetAll = 7172;
    static constexpr uint32_t kNoColor = 0xFFFFFFFF;

    // The sheet's copy; the page edits it in place.
    explicit CKepDisplayPage(CKepDisplaySettings* settings);

    uint16_t GetCurrentElement() const { return current_; }
    const KepRect& GetPreviewRect() const { return preview_; }
    // The preview of the current element with its partner, as the page paints it.
    void DrawPreview(KepDC& dc) const;
    void OnOK() override;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    // The colour dialog; false when cancelled.
    virtual bool ChooseColor(KepColor& color);

private:
    void ShowElement(uint16_t id);
    void ShowColors(const KepDisplayElementDef& def, const CKepDisplayElement& element, bool available);
    void StoreElement();
    void OnElementChanged();
    void OnCustomColor();
    void OnUseImage();
    void Changed(bool showAgain);
    bool Checked(int id) const;
    void SetChecked(int id, bool on);
    void Enable(int id, bool on);
    QComboBox* Combo(int id) const;
    CKepDisplayElement* CurrentElement() const;
    const KepDisplayElementDef* CurrentDef() const;

    CKepDisplaySettings* settings_;
    uint16_t current_ = 0;
    KepRect preview_{};
};
