#pragma once
// The program's own icons for pictures of dialogs in tests: drawn through the icon manager
// from the icon resources, each loaded on first use.

#include "framework/icons/KepIconManager.h"

class ResourceIcons : public KepIconProvider {
public:
    bool DrawIcon(KepDC& dc, uint32_t iconId, const KepRect& rect, int state, int position) override
    {
        return Load(iconId) && manager_.DrawIcon(dc, iconId, rect, state, position);
    }
    void GetIconSize(int32_t& width, int32_t& height, uint32_t, int32_t, int32_t) const override
    {
        width = height = 16;
    }
    bool RenderIcon(uint32_t iconId, int32_t width, int32_t height, int state, KepBitmap& bitmap) override
    {
        return Load(iconId) && manager_.RenderIcon(iconId, width, height, state, bitmap);
    }

private:
    bool Load(uint32_t iconId) { return manager_.FindIcon(iconId) != nullptr || manager_.LoadIcon(iconId, 0); }
    CKepIconManager manager_;
};
