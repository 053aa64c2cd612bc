#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/drawing/KepPrintScaling.h"

// Fields of a print element definition.
inline constexpr uint32_t kKepPrintFace = 0x1;
inline constexpr uint32_t kKepPrintBold = 0x2;
inline constexpr uint32_t kKepPrintItalic = 0x4;
inline constexpr uint32_t kKepPrintAlign = 0x8;
inline constexpr uint32_t kKepPrintSize = 0x10;
inline constexpr uint32_t kKepPrintTextColor = 0x20;
inline constexpr uint32_t kKepPrintBackColor = 0x40;

struct KepPrintElementDef {
    uint16_t id;
    uint32_t fields;
    uint32_t defaultSwitches; // 2 bold, 4 italic
    uint32_t textColor;
    uint32_t backColor;
    int16_t alignment; // -1 left, 0 centre, 1 right
    uint16_t fontSource; // 0 none, FFFF the UI font, else an element
};

// One printed element of a report kind: face, switches, alignment, size step, colours.
class CKepPrintElement {
public:
    explicit CKepPrintElement(uint16_t id = 0) : m_id(id) {}

    void SetFromDef(const KepPrintElementDef& def);
    // Seven comma-separated fields: face in hex, bold, italic, alignment, size step, text
    // colour, background colour.
    std::string ToText() const;
    bool ReadText(std::string_view text, const KepPrintElementDef& def);

    uint16_t GetId() const { return m_id; }
    const std::string& GetFace() const { return m_face; }
    bool IsBold() const { return m_bold; }
    bool IsItalic() const { return m_italic; }
    int16_t GetAlignment() const { return m_alignment; }
    int16_t GetSizeStep() const { return m_sizeStep; }
    uint32_t GetTextColor() const { return m_textColor; }
    uint32_t GetBackColor() const { return m_backColor; }
    void SetFace(std::string_view face) { m_face = face; }
    void SetBold(bool bold) { m_bold = bold; }
    void SetItalic(bool italic) { m_italic = italic; }
    void SetAlignment(int16_t alignment) { m_alignment = alignment; }
    void SetSizeStep(int16_t step) { m_sizeStep = step; }
    void SetTextColor(uint32_t color) { m_textColor = color; }
    void SetBackColor(uint32_t color) { m_backColor = color; }

    // How text of this element is set: its font without a height, its alignment between
    // two margins, and a height scaled by its size step.
    KepLogFont GetLogFont() const { return KepPrintLogFont(m_face, m_bold, m_italic); }
    uint32_t GetTextAlign() const { return KepTextAlignOf(m_alignment); }
    int32_t GetAnchorX(int32_t left, int32_t right) const { return KepAnchorX(m_alignment, left, right); }
    int32_t ScaleSize(int32_t value, int percent) const { return KepScaleBySizeStep(value, m_sizeStep, percent); }

    bool operator==(const CKepPrintElement&) const = default;

private:
    void Clear();
    bool ReadFields(std::string_view text, const KepPrintElementDef& def);

    uint16_t m_id;
    std::string m_face;
    bool m_bold = false;
    bool m_italic = false;
    int16_t m_alignment = 0;
    int16_t m_sizeStep = 0;
    uint32_t m_textColor = 0;
    uint32_t m_backColor = 0xFFFFFF;
};
