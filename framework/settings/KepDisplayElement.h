#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Kinds and fields of a display element definition.
inline constexpr uint32_t kKepElementText = 0x10000000;
inline constexpr uint32_t kKepElementBackground = 0x20000000;
inline constexpr uint32_t kKepElementFace = 0x1;
inline constexpr uint32_t kKepElementBold = 0x2;
inline constexpr uint32_t kKepElementItalic = 0x4;
inline constexpr uint32_t kKepElementColor = 0x8;
inline constexpr uint32_t kKepElementImage = 0x10;
inline constexpr uint32_t kKepElement3D = 0x20;
inline constexpr uint32_t kKepElementLargeFace = 0x100; // default switch: the large element face
inline constexpr uint32_t kKepDefaultColor = 0xFFFFFFFF;

struct KepDisplayElementDef {
    uint16_t id;
    uint32_t kindAndFields;
    uint32_t defaultSwitches;
    uint32_t defaultColor; // COLORREF
    uint16_t imageContext;
    uint16_t partner;
    uint16_t fontSource; // 0 no sample, FFFF the UI font, FFFE the fixed font, else an element
    int16_t extra;
};

// One element of the display group: the look of one kind of text or background.
class CKepDisplayElement {
public:
    explicit CKepDisplayElement(uint16_t id = 0) : m_id(id) {}

    void SetFromDef(const KepDisplayElementDef& def);
    // Six tab-separated fields: face, bold, italic, 3-D, colour, image id.
    std::string ToText() const;
    // Checks the fields the definition lists; on failure the element is set from its
    // definition and false returned.
    bool ReadText(std::string_view text, const KepDisplayElementDef& def);

    uint16_t GetId() const { return m_id; }
    const std::string& GetFace() const { return m_face; }
    bool IsBold() const { return m_bold; }
    bool IsItalic() const { return m_italic; }
    bool Is3D() const { return m_3d; }
    uint32_t GetColor() const { return m_color; }
    uint16_t GetImage() const { return m_image; }
    void SetFace(std::string_view face) { m_face = face; }
    void SetBold(bool bold) { m_bold = bold; }
    void SetItalic(bool italic) { m_italic = italic; }
    void Set3D(bool on) { m_3d = on; }
    void SetColor(uint32_t color) { m_color = color; }
    void SetImage(uint16_t image) { m_image = image; }

    bool operator==(const CKepDisplayElement&) const = default;

private:
    bool ReadFields(std::string_view text, const KepDisplayElementDef& def);

    uint16_t m_id;
    std::string m_face;
    bool m_bold = false;
    bool m_italic = false;
    bool m_3d = false;
    uint32_t m_color = 0;
    uint16_t m_image = 0;
};
