/*
 * Keeps a set of loaded icons for toolbar and menu commands, recolours them to a colour scheme,
 * and draws them or renders them to bitmaps. What may be loaded and which command shows which icon
 * sits in one registry shared by all managers, while loaded icons, variants and command overrides
 * belong to each manager. Entries are registered first, then loaded with a scheme; drawing,
 * rendering and size queries find only loaded icons. Drawing and rendering both go through
 * PrepareBest, which picks an image by size and depth and readies its colours before any pixel is
 * used.
 */
#include "framework/icons/KepIconManager.h"

#include <unordered_map>

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/drawing/KepColors.h"
#include "framework/drawing/KepIcon.h"
#include "platform/core/MulDiv.h"

namespace {
constexpr uint16_t kFileId = 1161;
constexpr uint16_t kCheckLoadedTwice = 1146;

struct IconRegistry {
    // The first entry registered for an icon id stays; later ones with the same id are ignored.
    std::unordered_map<uint32_t, KepIconEntry> icons;
    std::map<uint32_t, uint32_t> order;  // icon id -> registration number, for loading in order
    // Command id -> icon id; here the last registration wins.
    std::unordered_map<uint32_t, uint32_t> commands;
};

// Built on first use, so tables can be registered before any manager exists.
IconRegistry& Registry() {
    CVrxTraceScope trace(kFileId, 7);
    static IconRegistry registry;
    return registry;
}

// The buttons and menus of the framework's own commands.
constexpr KepIconEntry kFrameworkIcons[] = {
    {5393, 57600, kKepNoVariant}, {5394, 57601, kKepNoVariant}, {5395, 57603, kKepNoVariant},
    {5396, 57607, kKepNoVariant}, {5389, 57609, kKepNoVariant}, {5397, 57635, kKepNoVariant},
    {5398, 57634, kKepNoVariant}, {5399, 57637, kKepNoVariant}, {5400, 57643, kKepNoVariant},
    {5401, 57644, kKepNoVariant}, {5410, 58464, kKepNoVariant}, {5411, 58465, kKepNoVariant},
    {5383, 58468, kKepNoVariant}, {5384, 58469, kKepNoVariant}, {5402, 58471, kKepNoVariant},
    {5390, 58470, kKepNoVariant}, {5424, 58472, kKepNoVariant}, {5408, 58528, kKepNoVariant},
    {5425, 58536, kKepNoVariant}, {5425, 58537, kKepNoVariant}, {5425, 58538, kKepNoVariant},
    {5425, 58539, kKepNoVariant},
    {5406, 0, kKepNoVariant}, {5388, 0, kKepNoVariant}, {5386, 0, kKepNoVariant}, {5387, 0, kKepNoVariant},
    {5409, 0, kKepNoVariant}, {5407, 0, kKepNoVariant}, {5405, 0, kKepNoVariant}, {5385, 0, kKepNoVariant},
    {5403, 0, kKepNoVariant}, {5423, 0, kKepNoVariant}, {5419, 0, kKepNoVariant}, {5412, 0, kKepNoVariant},
    {5420, 0, kKepNoVariant}, {5417, 0, kKepNoVariant}, {5413, 0, kKepNoVariant}, {5418, 0, kKepNoVariant},
    {5414, 0, kKepNoVariant}, {5415, 0, kKepNoVariant}, {5416, 0, kKepNoVariant}, {5422, 0, kKepNoVariant},
    {5421, 0, kKepNoVariant},
};

// The four colours an icon's images are recoloured with: the two shading elements of the
// standard scheme, then of the target scheme.
struct SchemeColors {
    KepColor c[4];
};

// The source pair comes from scheme 0 whatever the target, so for scheme 0 both pairs are equal.
SchemeColors ColorsOf(uint16_t scheme) {
    CVrxTraceScope trace(kFileId, 8);
    return {{GetSchemeElementColor(21, 0), GetSchemeElementColor(22, 0), GetSchemeElementColor(21, scheme),
             GetSchemeElementColor(22, scheme)}};
}
}  // namespace

CKepIconManager::CKepIconManager() {
    CVrxTraceScope trace(kFileId, 9);
    // The static's initialiser runs once per process, so further managers do not register the
    // table again.
    static const bool registered = [] {
        RegisterIcons(int(std::size(kFrameworkIcons)), kFrameworkIcons);
        return true;
    }();
    (void)registered;
}

CKepIconManager::~CKepIconManager() = default;

void CKepIconManager::RegisterIcons(int count, const KepIconEntry* table) {
    CVrxTraceScope trace(kFileId, 1);
    IconRegistry& registry = Registry();
    for (int i = 0; i < count; ++i) {
        const KepIconEntry& entry = table[i];
        // The number is the map's size before insertion, so the first icon gets 0. Icon 5425 is
        // listed four times but keeps one entry, that of command 58536.
        if (registry.icons.emplace(entry.iconId, entry).second)
            registry.order.emplace(entry.iconId, uint32_t(registry.order.size()));
        // Runs for repeated icons too: 58536 to 58539 all lead to icon 5425. Command id 0 means
        // the icon has no command.
        if (entry.commandId != 0) registry.commands[entry.commandId] = entry.iconId;
    }
}

bool CKepIconManager::LoadIcon(uint32_t iconId, uint16_t scheme) {
    CVrxTraceScope trace(kFileId, 2);
    // Loading an icon again is a caller's error and leaves the loaded one, with its colours, as it
    // is.
    if (icons_.count(iconId) != 0) {
        AssertFail(kCheckLoadedTwice);
        return false;
    }
    const SchemeColors colors = ColorsOf(scheme);
    auto icon = std::make_unique<CKepIcon>();
    // A failed load stores nothing, so FindIcon keeps returning null for the id and a later
    // LoadRegisteredIcons tries it again.
    if (!icon->Load(iconId, colors.c[0], colors.c[1], colors.c[2], colors.c[3])) return false;
    icons_.emplace(iconId, std::move(icon));
    return true;
}

void CKepIconManager::LoadRegisteredIcons(uint16_t scheme) {
    CVrxTraceScope trace(kFileId, 3);
    // Skipping loaded icons keeps LoadIcon's check from firing, so this can be called again after
    // more icons are registered. One icon that fails to load does not stop the rest.
    for (const auto& [iconId, number] : Registry().order)
        if (icons_.count(iconId) == 0) LoadIcon(iconId, scheme);
}

// Reaches only the icons loaded now, and the scheme is not remembered: icons loaded later take the
// one given to LoadIcon. The source colours are the standard scheme's each time, not those of the
// scheme shown before.
void CKepIconManager::Recolor(uint16_t scheme) {
    CVrxTraceScope trace(kFileId, 4);
    const SchemeColors colors = ColorsOf(scheme);
    for (auto& [iconId, icon] : icons_) icon->SetColors(colors.c[0], colors.c[1], colors.c[2], colors.c[3]);
}

// Drops this manager's icons, variants and command overrides; the shared registry stays, so
// LoadRegisteredIcons can fill it again.
void CKepIconManager::Clear() {
    CVrxTraceScope trace(kFileId, 10);
    icons_.clear();
    variants_.clear();
    commandIcons_.clear();
}

// The manager keeps ownership; the pointer is good until Clear or the manager's end.
CKepIcon* CKepIconManager::FindIcon(uint32_t iconId) const {
    CVrxTraceScope trace(kFileId, 11);
    auto it = icons_.find(iconId);
    return it == icons_.end() ? nullptr : it->second.get();
}

uint32_t CKepIconManager::GetVariantGroup(uint32_t iconId) {
    CVrxTraceScope trace(kFileId, 12);
    const auto& icons = Registry().icons;
    auto it = icons.find(iconId);
    return it == icons.end() ? kKepNoVariant : (it->second.variantGroup & 0xFF);
}

bool CKepIconManager::IsRegistered(uint32_t iconId) {
    CVrxTraceScope trace(kFileId, 13);
    return Registry().icons.count(iconId) != 0;
}

// Only stores the number. PrepareBest reads it at the next draw, and ignores it for an icon
// registered without a variant group.
void CKepIconManager::SetIconVariant(int count, const uint32_t* iconIds, uint32_t variant) {
    CVrxTraceScope trace(kFileId, 14);
    for (int i = 0; i < count; ++i) variants_[iconIds[i]] = variant;
}

// Leaves variant untouched when none was set.
bool CKepIconManager::GetIconVariant(uint32_t iconId, uint32_t& variant) const {
    CVrxTraceScope trace(kFileId, 15);
    const auto it = variants_.find(iconId);
    if (it == variants_.end()) return false;
    variant = it->second;
    return true;
}

// This manager's override comes before the registered icon; 0 means the command has neither.
uint32_t CKepIconManager::GetCommandIcon(uint32_t commandId) const {
    CVrxTraceScope trace(kFileId, 16);
    if (auto it = commandIcons_.find(commandId); it != commandIcons_.end()) return it->second;
    const auto& commands = Registry().commands;
    auto it = commands.find(commandId);
    return it == commands.end() ? 0 : it->second;
}

void CKepIconManager::SetCommandIcons(int count, const uint32_t* commandIds, const uint32_t* iconIds) {
    CVrxTraceScope trace(kFileId, 17);
    for (int i = 0; i < count; ++i) {
        // Icon 0 removes the override rather than the icon: the command falls back to its
        // registered one.
        if (iconIds[i] == 0)
            commandIcons_.erase(commandIds[i]);
        else
            commandIcons_[commandIds[i]] = iconIds[i];
    }
}

int CKepIconManager::ChooseImage(CKepIcon& icon, int32_t width, int32_t height, int deviceDepth) const {
    CVrxTraceScope trace(kFileId, 18);
    // Without the device's depth the choice is made for 4 bits per pixel, that is 16 colours.
    return icon.FindBestImage(width, height, useDeviceDepth_ ? deviceDepth : 4);
}

void CKepIconManager::GetIconSize(int32_t& width, int32_t& height, uint32_t iconId, int32_t wantedWidth,
                                  int32_t wantedHeight) const {
    CVrxTraceScope trace(kFileId, 19);
    // Both stay KEP_NONE when the icon is not loaded or has no fitting image. Otherwise they are
    // the chosen image's own size, which may differ from the wanted one.
    width = KEP_NONE;
    height = KEP_NONE;
    CKepIcon* icon = FindIcon(iconId);
    if (icon == nullptr) return;
    const int index = ChooseImage(*icon, wantedWidth, wantedHeight, kScreenDepth);
    if (index == KEP_NONE) return;
    const CKepIconImage* image = icon->GetImage(index);
    width = image->width;
    height = image->height;
}

int CKepIconManager::PrepareBest(CKepIcon& icon, uint32_t iconId, int32_t width, int32_t height, int deviceDepth) {
    CVrxTraceScope trace(kFileId, 20);
    const int index = ChooseImage(icon, width, height, deviceDepth);
    if (index == KEP_NONE) return KEP_NONE;
    // Without the screen's depth an image deeper than 16 colours (a group that has no 16-colour
    // image) is drawn in the 16 VGA colours, like the groups' own 16-colour images.
    const bool sixteenColours = !useDeviceDepth_ && icon.GetImage(index)->depth > 4;
    const uint32_t group = GetVariantGroup(iconId);
    auto variant = variants_.find(iconId);
    bool prepared = false;
    // Hue replacement needs both a registered group and a variant set on this manager; with either
    // missing the plain colours are used.
    if (group != kKepNoVariant && variant != variants_.end())
        prepared = icon.PrepareImageHueReplaced(index, uint8_t(group), variant->second, sixteenColours);
    else
        prepared = icon.PrepareImage(index, sixteenColours);
    return prepared ? index : KEP_NONE;
}

bool CKepIconManager::DrawIcon(KepDC& dc, uint32_t iconId, const KepRect& rect, int state, int position) {
    CVrxTraceScope trace(kFileId, 5);
    CKepIcon* icon = FindIcon(iconId);
    if (icon == nullptr) return false;
    // The depth is that of the target device, so the same icon may use different images on
    // different devices.
    const int index = PrepareBest(*icon, iconId, rect.Width(), rect.Height(), dc.GetDeviceCaps(BITSPIXEL));
    if (index == KEP_NONE) return false;
    return icon->Draw(index, dc, rect, state, position);
}

bool CKepIconManager::RenderIcon(uint32_t iconId, int32_t width, int32_t height, int state, KepBitmap& bitmap) {
    CVrxTraceScope trace(kFileId, 6);
    CKepIcon* icon = FindIcon(iconId);
    if (icon == nullptr) return false;
    const int index = PrepareBest(*icon, iconId, width, height, kScreenDepth);
    if (index == KEP_NONE) return false;
    const CKepIconImage& image = *icon->GetImage(index);
    const KepBitmap& colors = state == 3 ? image.variant1 : state == 4 ? image.variant2 : image.normal;
    // The bitmap takes the mask's size, not the requested one: if 20 by 20 is asked for and a 16
    // by 16 image is chosen, the result is 16 by 16.
    bitmap.Create(image.mask.Width(), image.mask.Height(), 0);
    for (int32_t y = 0; y < bitmap.Height(); ++y)
        for (int32_t x = 0; x < bitmap.Width(); ++x) {
            // A mask pixel of 0 belongs to the icon and gets alpha 255; any other value gives
            // colour 0 and alpha 0.
            const bool opaque = image.mask.GetPixel(x, y) == 0;
            bitmap.SetPixel(x, y, opaque ? colors.GetPixel(x, y) : 0);
            bitmap.SetAlpha(x, y, opaque ? 255 : 0);
        }
    return true;
}
