/*
 * Converts the lyric sheet's options to a text map and back, and copies them between objects.
 * Reading first resets to the defaults, so a key that the map lacks leaves its default in place. A
 * value that fails to parse makes the read return false, and the fields already taken stay as
 * read. WriteToMap and ReadFromMap spell their keys separately, so a renamed or added key has to
 * be changed in both, and a new field also belongs in ResetDefaults and CopyFrom.
 */
#include "music/settings/RynBriefSettings.h"

#include "common/VrxTrace.h"
#include "common/VrxUtility.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 2257;
}  // namespace

namespace {

constexpr uint16_t kCheckCopy = 265;
constexpr std::string_view kBeatChars = "/|\\.,:;";

} // namespace

std::string_view CRynBriefSettings::GetBeatChars()
{
    CVrxTraceScope trace(kFileId, 1);
    return kBeatChars;
}

int CRynBriefSettings::GetSizePercent(int step)
{
    CVrxTraceScope trace(kFileId, 2);
    // A step of -25 gives 50, 0 gives 100 and 25 gives 150. No step in range gives 0, so 0 can
    // only mean a step out of range.
    return step >= -25 && step <= 25 ? 100 + 2 * step : 0;
}

void CRynBriefSettings::ResetDefaults()
{
    CVrxTraceScope trace(kFileId, 3);
    sections = true;
    chords = false;
    lyrics = true;
    sizeLine = 0;
    spaceLine = 0;
    spaceSection = 0;
    markLabel = 1;
    wholeSections = true;
    beatMarks = true;
    beatChar = '/';
    slashBass = 0;
    lyricsBelow = true;
    joinHyphens = true;
}

void CRynBriefSettings::WriteToMap(KepStringMap& map) const
{
    CVrxTraceScope trace(kFileId, 4);
    const auto flag = [](bool on) { return VrxWordToText(on ? 1 : 0); };
    // Entries the caller left in the map are dropped, so it ends up holding just the keys written
    // below.
    map.clear();
    map["Sect"] = flag(sections);
    map["Chord"] = flag(chords);
    map["Lyric"] = flag(lyrics);
    map["SizeLine"] = VrxShortToText(sizeLine);
    map["SpaceLine"] = VrxShortToText(spaceLine);
    map["SpaceSect"] = VrxShortToText(spaceSection);
    map["MarkLabel"] = VrxWordToText(markLabel);
    map["WholeSect"] = flag(wholeSections);
    map["BeatMarks"] = flag(beatMarks);
    // Stored as the character's numeric code, which is why reading parses a byte instead of taking
    // the text.
    map["BeatChar"] = VrxWordToText(beatChar);
    map["SlashBass"] = VrxWordToText(slashBass);
    map["LyricBelow"] = flag(lyricsBelow);
    map["JoinHyphen"] = flag(joinHyphens);
}

bool CRynBriefSettings::ReadFromMap(const KepStringMap& map)
{
    CVrxTraceScope trace(kFileId, 5);
    ResetDefaults();
    bool ok = true;
    const auto find = [&map](const char* key) -> const std::string* {
        const auto found = map.find(key);
        return found == map.end() ? nullptr : &found->second;
    };
    // Keys are read in the written order; after the first bad value the rest keep defaults.
    const auto text = [&](const char* key) { return ok ? find(key) : nullptr; };
    // The value is parsed into a local first, so a bad one leaves the field at its default. Any
    // nonzero number counts as true.
    const auto flag = [&](const char* key, bool& field) {
        if (const std::string* value = text(key)) {
            uint16_t number = 0;
            ok = VrxTextToWord(number, *value);
            if (ok)
                field = number != 0;
        }
    };
    // The allowed range is symmetric: a limit of 25 accepts -25 to 25.
    const auto step = [&](const char* key, int16_t& field, int16_t limit) {
        if (const std::string* value = text(key))
            ok = VrxTextToShort(field, *value, int16_t(-limit), limit);
    };
    flag("Sect", sections);
    flag("Chord", chords);
    flag("Lyric", lyrics);
    step("SizeLine", sizeLine, 25);
    step("SpaceLine", spaceLine, 2);
    step("SpaceSect", spaceSection, 2);
    if (const std::string* value = text("MarkLabel"))
        ok = VrxTextToWord(markLabel, *value);
    flag("WholeSect", wholeSections);
    flag("BeatMarks", beatMarks);
    // The beat character is taken even after an earlier bad value; only the seven count.
    if (const std::string* value = find("BeatChar")) {
        uint8_t character = 0;
        if (VrxTextToByte(character, *value)) {
            beatChar = character;
            // A code outside the list, such as 35 for '#', stays in beatChar but makes the result
            // false, so the three keys after it keep their defaults.
            ok = ok && character != 0 && kBeatChars.find(char(character)) != std::string_view::npos;
        } else {
            ok = false;
        }
    }
    if (const std::string* value = text("SlashBass"))
        ok = VrxTextToWord(slashBass, *value, 0, 2);
    flag("LyricBelow", lyricsBelow);
    flag("JoinHyphen", joinHyphens);
    return ok;
}

void CRynBriefSettings::CopyFrom(const CKepSettings& other, bool copyVariant)
{
    CVrxTraceScope trace(kFileId, 6);
    // The type is checked before the base copy, so settings of another class leave this object
    // unchanged.
    const auto* source = dynamic_cast<const CRynBriefSettings*>(&other);
    if (source == nullptr) {
        AssertFail(kCheckCopy);
        return;
    }
    CKepSettings::CopyFrom(other, copyVariant);
    sections = source->sections;
    chords = source->chords;
    lyrics = source->lyrics;
    sizeLine = source->sizeLine;
    spaceLine = source->spaceLine;
    spaceSection = source->spaceSection;
    markLabel = source->markLabel;
    wholeSections = source->wholeSections;
    beatMarks = source->beatMarks;
    beatChar = source->beatChar;
    slashBass = source->slashBass;
    lyricsBelow = source->lyricsBelow;
    joinHyphens = source->joinHyphens;
}
