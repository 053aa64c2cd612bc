/*
 * Holds the print style of one element and converts it to and from a line of seven comma-separated
 * fields. A definition decides which properties the element has: the others keep the neutral
 * values from Clear and their fields are ignored when read. Reading either succeeds as a whole or
 * falls back to the definition's defaults, so the element is usable in both cases.
 */
#include "framework/settings/KepPrintElement.h"

#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"
#include "framework/foundation/KepTextUtility.h"
#include "framework/settings/KepSettingsHooks.h"

#include <vector>

namespace {
constexpr uint16_t kFileId = 1067;
}

// Leaves m_id alone; SetFromDef and ReadText assign it themselves afterwards.
void CKepPrintElement::Clear()
{
    CVrxTraceScope trace(kFileId, 4);
    m_face.clear();
    m_bold = m_italic = false;
    m_alignment = 0;
    m_sizeStep = 0;
    m_textColor = 0;
    m_backColor = 0xFFFFFF;
}

void CKepPrintElement::SetFromDef(const KepPrintElementDef& def)
{
    CVrxTraceScope trace(kFileId, 1);
    Clear();
    m_id = def.id;
    if ((def.fields & kKepPrintFace) != 0)
        m_face = VrxGetElementFace(1);
    // Takes both bits: the definition must offer the switch and also turn it on by default.
    m_bold = (def.fields & kKepPrintBold) != 0 && (def.defaultSwitches & kKepPrintBold) != 0;
    m_italic = (def.fields & kKepPrintItalic) != 0 && (def.defaultSwitches & kKepPrintItalic) != 0;
    if ((def.fields & kKepPrintTextColor) != 0)
        m_textColor = def.textColor;
    if ((def.fields & kKepPrintBackColor) != 0)
        m_backColor = def.backColor;
    if ((def.fields & kKepPrintAlign) != 0)
        m_alignment = def.alignment;
}

std::string CKepPrintElement::ToText() const
{
    CVrxTraceScope trace(kFileId, 2);
    // The face goes out in hexadecimal, so a comma in its name cannot be taken for a field
    // separator. The order of the fields is the one ReadFields indexes by.
    std::string text = KepTextToHex(m_face);
    text.append(",").append(VrxWordToText(m_bold ? 1 : 0));
    text.append(",").append(VrxWordToText(m_italic ? 1 : 0));
    text.append(",").append(VrxShortToText(m_alignment));
    text.append(",").append(VrxShortToText(m_sizeStep));
    text.append(",").append(VrxDwordToText(m_textColor));
    text.append(",").append(VrxDwordToText(m_backColor));
    return text;
}

bool CKepPrintElement::ReadText(std::string_view text, const KepPrintElementDef& def)
{
    CVrxTraceScope trace(kFileId, 3);
    Clear();
    // The text belongs to the definition's element, whatever the element held before.
    m_id = def.id;
    if (ReadFields(text, def))
        return true;
    // ReadFields may have stored some fields before it failed; this replaces them, so no mixture
    // of read and default values remains.
    SetFromDef(def);
    return false;
}

bool CKepPrintElement::ReadFields(std::string_view text, const KepPrintElementDef& def)
{
    CVrxTraceScope trace(kFileId, 5);
    std::vector<std::string> fields;
    VrxSplitText(fields, text, ",");
    // Needed before the fixed indexes below; fields after the seventh are ignored.
    if (fields.size() < 7)
        return false;
    if ((def.fields & kKepPrintFace) != 0) {
        m_face = KepHexToText(fields[0]);
        if (!KepIsFaceUsable(m_face))
            return false;
    }
    if ((def.fields & kKepPrintBold) != 0 && !VrxTextToBool(m_bold, fields[1]))
        return false;
    if ((def.fields & kKepPrintItalic) != 0 && !VrxTextToBool(m_italic, fields[2]))
        return false;
    // A text outside the range fails the whole element and isn't clamped: an alignment of 2 brings
    // back all the defaults.
    if ((def.fields & kKepPrintAlign) != 0 && !VrxTextToShort(m_alignment, fields[3], -1, 1))
        return false;
    if ((def.fields & kKepPrintSize) != 0 && !VrxTextToShort(m_sizeStep, fields[4], -2, 2))
        return false;
    if ((def.fields & kKepPrintTextColor) != 0 && !VrxTextToDword(m_textColor, fields[5], 0, 0xFFFFFF))
        return false;
    if ((def.fields & kKepPrintBackColor) != 0 && !VrxTextToDword(m_backColor, fields[6], 0, 0xFFFFFF))
        return false;
    return true;
}
