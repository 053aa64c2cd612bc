#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The id of the program's standard instrument-name text.
inline constexpr int kRynInstrumentNamesId = 10112;
inline constexpr int kRynResourceData = 10;

// The text of one of the program's data resources (type, id); empty when there is none.
std::string_view RynGetResourceText(int type, int id);

// Names of the MIDI numbers 0-127: the programs of an instrument set or the keys of a
// drum kit. An entry holding an empty text still holds a name.
class CRynMidiTextMap {
public:
    CRynMidiTextMap();
    virtual ~CRynMidiTextMap();

    void RemoveAll();
    // No text removes the name.
    void SetName(int number, std::optional<std::string_view> text);
    // Null when the entry is empty; the text stays owned by the table.
    const std::string* GetName(int number) const;
    std::string GetNameOrEmpty(int number) const;
    int GetCount() const { return m_count; }
    // Fills the table from "number=name" lines separated by CR LF; the first line of a
    // number wins. A missing or empty resource keeps what the table held.
    void Load(int type, int id);
    // The same from a text.
    void LoadText(std::string_view text);

private:
    std::array<std::optional<std::string>, 128> m_names;
    uint8_t m_count = 0;
};
