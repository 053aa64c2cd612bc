#include "framework/settings/KepDisplayElement.h"

#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"
#include "framework/settings/KepSettingsHooks.h"

#include <vector>

namespace {
constexpr uint16_t kFileId = 1016;
}

void CKepDisplayElement::SetFromDef(const KepDisplayElementDef& def)
{
    CVrxTraceScope trace(kFileId, 1);
    // Only what the definition has is set: a text refused part way keeps what it read of the
    // rest, and a background shown by its image keeps its colour for when the image goes.
    m_id = def.id;
    const uint32_t fields = def.kindAndFields;
    if ((fields & kKepElementText) != 0) {
        if ((fields & kKepElementFace) != 0) {
            m_face = VrxGetElementFace((def.defaultSwitches & kKepElementLargeFace) != 0 ? 1 : 0);
            m_bold = (fields & kKepElementBold) != 0 && (def.defaultSwitches & kKepElementBold) != 0;
            m_italic = (fields & kKepElementItalic) != 0 && (def.defaultSwitches & kKepElementItalic) != 0;
        }
        m_3d = (fields & kKepElement3D) != 0 && (def.defaultSwitches & kKepElement3D) != 0;
        if ((fields & kKepElementColor) != 0)
            m_color = def.defaultColor;
        return;
    }
    const uint16_t image = (fields & kKepElementImage) != 0 ? KepGetSettingsHooks().contextImage(def.imageContext) : 0;
    if (image != 0) {
        m_image = image;
        return;
    }
    m_image = 0;
    m_color = def.defaultColor;
}

std::string CKepDisplayElement::ToText() const
{
    CVrxTraceScope trace(kFileId, 2);
    std::string text = m_face;
    text.append("\t").append(VrxWordToText(m_bold ? 1 : 0));
    text.append("\t").append(VrxWordToText(m_italic ? 1 : 0));
    text.append("\t").append(VrxWordToText(m_3d ? 1 : 0));
    text.append("\t").append(VrxDwordToText(m_color));
    text.append("\t").append(VrxWordToText(m_image));
    return text;
}

bool CKepDisplayElement::ReadText(std::string_view text, const KepDisplayElementDef& def)
{
    CVrxTraceScope trace(kFileId, 3);
    // The text belongs to the definition's element, whatever the element held before: it starts
    // from a new element, so a refused text leaves nothing of the old values behind.
    *this = CKepDisplayElement(def.id);
    if (ReadFields(text, def))
        return true;
    SetFromDef(def);
    return false;
}

bool CKepDisplayElement::ReadFields(std::string_view text, const KepDisplayElementDef& def)
{
    CVrxTraceScope trace(kFileId, 4);
    std::vector<std::string> fields;
    if (VrxSplitText(fields, text, "\t") < 6)
        return false;
    const uint32_t has = def.kindAndFields;
    if ((has & kKepElementFace) != 0) {
        if (!KepIsFaceUsable(fields[0]))
            return false;
        m_face = fields[0];
    }
    if ((has & kKepElementBold) != 0 && !VrxTextToBool(m_bold, fields[1]))
        return false;
    if ((has & kKepElementItalic) != 0 && !VrxTextToBool(m_italic, fields[2]))
        return false;
    if ((has & kKepElement3D) != 0 && !VrxTextToBool(m_3d, fields[3]))
        return false;
    if ((has & kKepElementColor) != 0) {
        if (!VrxTextToDword(m_color, fields[4]) || (m_color != kKepDefaultColor && m_color >= 0x1000000))
            return false;
    }
    if ((has & kKepElementImage) != 0) {
        if (!VrxTextToWord(m_image, fields[5]) || (m_image != 0 && !KepGetSettingsHooks().imageExists(m_image)))
            return false;
    }
    return true;
}
