#pragma once
#include <cstdint>
#include <map>
#include <memory>

#include "framework/drawing/KepIconProvider.h"
#include "platform/gdi/KepBitmap.h"
#include "platform/gdi/KepDC.h"

class CKepIcon;

// One row of an icon table: the icon group's resource id, the command it stands for (0 for
// none) and its variant group (kKepNoVariant: always drawn in its own colours; else the hue,
// 0-240, that a variant colour replaces).
struct KepIconEntry {
    uint32_t iconId;
    uint32_t commandId;
    uint32_t variantGroup;
};

inline constexpr uint32_t kKepNoVariant = 255;

// The icons of the program: a process-wide registry of icon ids with their commands and
// variant groups, and per manager the loaded icon groups in the colours of a colour scheme,
// the variant colour given to single icons and the icons that commands show instead of their
// registered ones. Drawing picks the group's image that best fits the rectangle.
class CKepIconManager : public KepIconProvider {
public:
    CKepIconManager();
    virtual ~CKepIconManager();
    CKepIconManager(const CKepIconManager&) = delete;
    CKepIconManager& operator=(const CKepIconManager&) = delete;

    // Adds entries to the process-wide registry. A second entry of an icon id keeps the first
    // one's command and variant group but still binds its own command to that icon.
    static void RegisterIcons(int count, const KepIconEntry* table);

    // Loads one icon group in a colour scheme (0-3); loading an id twice is an internal fault.
    bool LoadIcon(uint32_t iconId, uint16_t scheme);
    // Loads every registered icon not loaded yet; ids without a resource stay unloaded.
    void LoadRegisteredIcons(uint16_t scheme);
    // Recolours every loaded icon from the standard scheme's colours to the scheme's.
    void Recolor(uint16_t scheme);
    // Off: images are chosen as for a 16-colour screen.
    void SetUseDeviceDepth(bool use) { useDeviceDepth_ = use; }
    bool GetUseDeviceDepth() const { return useDeviceDepth_; }
    // Forgets the loaded icons, the variants and the command overrides.
    void Clear();

    CKepIcon* FindIcon(uint32_t iconId) const;
    static uint32_t GetVariantGroup(uint32_t iconId);
    static bool IsRegistered(uint32_t iconId);
    // Gives the listed icons a variant colour (a COLORREF), used when their group is not none.
    void SetIconVariant(int count, const uint32_t* iconIds, uint32_t variant);
    // The variant colour given to the icon, false when it has none.
    bool GetIconVariant(uint32_t iconId, uint32_t& variant) const;
    // The icon a command shows: this manager's override, else the registry's, else 0.
    uint32_t GetCommandIcon(uint32_t commandId) const;
    // Sets each command's override; icon id 0 removes it.
    void SetCommandIcons(int count, const uint32_t* commandIds, const uint32_t* iconIds);

    // The size of the image DrawIcon would choose for that rectangle size; both KEP_NONE when
    // the icon is not loaded or no image fits.
    void GetIconSize(int32_t& width, int32_t& height, uint32_t iconId, int32_t wantedWidth,
                     int32_t wantedHeight) const override;
    // Draws the icon's best image into the rectangle at a position (0 centred, 1-8 the compass
    // points from top-left clockwise) in a state (0 mask, 1 normal, 2 raised, 3 disabled look,
    // 4 the scheme's disabled look); false when nothing was drawn.
    bool DrawIcon(KepDC& dc, uint32_t iconId, const KepRect& rect, int state, int position) override;
    // The image DrawIcon would draw for that size, as a bitmap with transparency (state 1 the
    // normal colours, 3 the disabled look, 4 the scheme's disabled look), for windows that take
    // images rather than drawing; false when nothing fits.
    bool RenderIcon(uint32_t iconId, int32_t width, int32_t height, int state, KepBitmap& bitmap) override;

    // The colour depth images are chosen for on the screen.
    static constexpr int kScreenDepth = 32;

private:
    int ChooseImage(CKepIcon& icon, int32_t width, int32_t height, int deviceDepth) const;
    // The best image for the size, prepared in the icon's variant; KEP_NONE when none.
    int PrepareBest(CKepIcon& icon, uint32_t iconId, int32_t width, int32_t height, int deviceDepth);

    bool useDeviceDepth_ = true;
    std::map<uint32_t, std::unique_ptr<CKepIcon>> icons_;
    std::map<uint32_t, uint32_t> variants_;
    std::map<uint32_t, uint32_t> commandIcons_;
};
