/*
 * Fills a sound element from its definition or from a line of text, and writes it back as text.
 * The definition's mask steers both ways in: it picks the defaults that are copied and the text
 * fields that are checked. ReadText relies on SetFromDefinition twice, first with null to clear
 * the element and again to restore the defaults when a field is bad. Two free functions turn an
 * element's id into a settings key and back.
 */
#include "music/song/RynSoundElement.h"

#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"

#include <vector>

namespace {
constexpr uint16_t kFileId = 2194;
} // namespace

CRynSoundElement::CRynSoundElement() = default;

CRynSoundElement::~CRynSoundElement() = default;

void CRynSoundElement::SetFromDefinition(const RynSoundElementDefinition* definition)
{
    CVrxTraceScope trace(kFileId, 1);
    if (definition == nullptr) {
        *this = CRynSoundElement();
        return;
    }
    id = definition->id;
    // Fields outside the mask keep what they held before, so a caller that wants them zero has to
    // clear the element first, as ReadText does.
    const uint16_t mask = definition->mask;
    if (mask & kLevel)
        level = definition->level;
    if (mask & kVoice)
        voice = definition->voice;
    if (mask & kTiming)
        timing = definition->timing;
    if (mask & kDuration)
        duration = definition->duration;
    if (mask & kPitch)
        pitch = definition->pitch;
    if (mask & kOctave)
        octave = definition->octave;
}

void CRynSoundElement::CopyFrom(const CRynSoundElement& other)
{
    CVrxTraceScope trace(kFileId, 2);
    *this = other;
}

void CRynSoundElement::WriteText(std::string& text) const
{
    CVrxTraceScope trace(kFileId, 3);
    text = VrxWordToText(level) + '\t' + VrxWordToText(voice) + '\t' + VrxWordToText(timing) + '\t' +
           VrxWordToText(duration) + '\t' + VrxWordToText(pitch) + '\t' + VrxWordToText(octave);
}

bool CRynSoundElement::ReadText(std::string_view text, const RynSoundElementDefinition* definition)
{
    CVrxTraceScope trace(kFileId, 4);
    // Clears values left from earlier use; neither way out of this method would otherwise reset
    // the fields the mask leaves out.
    SetFromDefinition(nullptr);
    if (definition == nullptr)
        return false;
    id = definition->id;

    std::vector<std::string> fields;
    VrxSplitText(fields, text, "\t");
    struct Field {
        uint16_t bit;
        uint16_t maximum;
    };
    // The order must match that of WriteText, since a field is found by its position alone.
    static constexpr Field kFields[6] = {{kLevel, 127}, {kVoice, 127}, {kTiming, 13},
                                         {kDuration, 6}, {kPitch, 127}, {kOctave, 10}};
    uint16_t values[6] = {};
    // All six fields must be there, even those the mask leaves out; further ones are ignored.
    bool ok = fields.size() >= 6;
    for (size_t i = 0; ok && i < 6; ++i) {
        // A field outside the mask is not parsed, so its text may be anything and its value stays
        // 0.
        if (definition->mask & kFields[i].bit)
            ok = VrxTextToWord(values[i], fields[i], 0, kFields[i].maximum);
    }
    if (!ok) {
        SetFromDefinition(definition);
        return false;
    }
    // Stored only after the whole line has passed. The maximum of each byte-sized field is at most
    // 127, so the casts lose nothing.
    level = uint8_t(values[0]);
    voice = uint8_t(values[1]);
    timing = values[2];
    duration = values[3];
    pitch = uint8_t(values[4]);
    octave = uint8_t(values[5]);
    return true;
}

std::string SoundElementKey(uint16_t id)
{
    CVrxTraceScope trace(kFileId, 5);
    return "Item" + std::to_string(id);
}

uint16_t ParseSoundElementKey(std::string_view key)
{
    CVrxTraceScope trace(kFileId, 6);
    // "Item%hu": the prefix exactly, then a decimal number; the rest is not looked at.
    if (key.substr(0, 4) != "Item" || key.size() == 4)
        return 0;
    uint32_t value = 0;
    size_t i = 4;
    // Blanks before the number are passed over, as scanf does for %hu: "Item 12x" gives 12.
    while (i < key.size() && key[i] == ' ')
        ++i;
    const size_t digits = i;
    while (i < key.size() && key[i] >= '0' && key[i] <= '9') {
        value = value * 10 + uint32_t(key[i] - '0');
        ++i;
    }
    // Without a digit the answer is 0, the same as for "Item0".
    return i == digits ? 0 : uint16_t(value);
}
