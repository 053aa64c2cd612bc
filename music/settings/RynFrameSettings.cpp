/*
 * Holds the frame layout settings and moves them between the object, a string map and another
 * object of the same class. Reading starts from ResetDefaults, so a key absent from the map means
 * the default value, and stops taking values at the first one that does not pass. A new setting
 * has to be added to the reset, the writer, the reader and CopyFrom; leaving one out loses it on
 * that path without an error.
 */
#include "music/settings/RynFrameSettings.h"

#include "common/VrxTrace.h"
#include "common/VrxUtility.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 2258;
}  // namespace

namespace {

constexpr uint16_t kCheckCopy = 187;

} // namespace

void CRynFrameSettings::ResetDefaults()
{
    CVrxTraceScope trace(kFileId, 1);
    lineQuarters = 0;
    sizeLine = 0;
    spaceLine = 0;
    sectionDivider = 2;
    frameCover = 1;
    barMarks = 1;
    fitChord = 3;
    slashChord = 0;
    fitLyric = 3;
    timeSignatures = true;
}

void CRynFrameSettings::WriteToMap(KepStringMap& map) const
{
    CVrxTraceScope trace(kFileId, 2);
    map.clear();
    map["LineQtn"] = VrxIntToText(lineQuarters);
    map["SizeLine"] = VrxShortToText(sizeLine);
    map["SpaceLine"] = VrxShortToText(spaceLine);
    map["SectDiv"] = VrxWordToText(sectionDivider);
    map["FrameCover"] = VrxWordToText(frameCover);
    map["BarMarks"] = VrxWordToText(barMarks);
    map["TimeSig"] = VrxWordToText(timeSignatures ? 1 : 0);
    map["FitChord"] = VrxWordToText(fitChord);
    map["SlashChord"] = VrxWordToText(slashChord);
    map["FitLyric"] = VrxWordToText(fitLyric);
}

// False does not undo the read: values accepted before the bad one stay in the object, so a caller
// that wants plain defaults has to reset again.
bool CRynFrameSettings::ReadFromMap(const KepStringMap& map)
{
    CVrxTraceScope trace(kFileId, 3);
    ResetDefaults();
    bool ok = true;
    // Keys are read in the written order; after the first bad value the rest keep defaults.
    const auto text = [&map, &ok](const char* key) -> const std::string* {
        if (!ok)
            return nullptr;
        const auto found = map.find(key);
        return found == map.end() ? nullptr : &found->second;
    };
    if (const std::string* value = text("LineQtn")) {
        int32_t quarters = 0;
        ok = VrxTextToLong(quarters, *value);
        if (ok) {
            lineQuarters = quarters;
            // Accepts 0 or 8 to 32, so 7 or 33 makes the read fail.
            ok = quarters == 0 || (quarters >= 8 && quarters <= 32);
        }
    }
    // Assigns ok only when text found a value, and text finds none once ok is false, so a failure
    // cannot be overwritten by a later key.
    const auto step = [&](const char* key, int16_t& field) {
        if (const std::string* value = text(key))
            ok = VrxTextToShort(field, *value, -2, 2);
    };
    const auto word = [&](const char* key, uint16_t& field, uint16_t low, uint16_t high) {
        if (const std::string* value = text(key))
            ok = VrxTextToWord(field, *value, low, high);
    };
    step("SizeLine", sizeLine);
    step("SpaceLine", spaceLine);
    word("SectDiv", sectionDivider, 0, 3);
    word("FrameCover", frameCover, 0, 2);
    word("BarMarks", barMarks, 0, 2);
    if (const std::string* value = text("TimeSig")) {
        // Reads into a local first, so text that is not a number leaves the default of true. Any
        // number but 0 counts as true, though the writer produces just 0 and 1.
        uint16_t flag = 0;
        ok = VrxTextToWord(flag, *value);
        if (ok)
            timeSignatures = flag != 0;
    }
    word("FitChord", fitChord, 1, 3);
    word("SlashChord", slashChord, 0, 2);
    word("FitLyric", fitLyric, 1, 3);
    return ok;
}

void CRynFrameSettings::CopyFrom(const CKepSettings& other, bool copyVariant)
{
    CVrxTraceScope trace(kFileId, 4);
    // The check comes before the base class copy, so a wrong source changes neither part of the
    // object.
    const auto* source = dynamic_cast<const CRynFrameSettings*>(&other);
    if (source == nullptr) {
        AssertFail(kCheckCopy);
        return;
    }
    CKepSettings::CopyFrom(other, copyVariant);
    lineQuarters = source->lineQuarters;
    sizeLine = source->sizeLine;
    spaceLine = source->spaceLine;
    sectionDivider = source->sectionDivider;
    frameCover = source->frameCover;
    barMarks = source->barMarks;
    fitChord = source->fitChord;
    slashChord = source->slashChord;
    fitLyric = source->fitLyric;
    timeSignatures = source->timeSignatures;
}
