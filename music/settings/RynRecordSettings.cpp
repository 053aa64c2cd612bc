/*
 * Holds the options for recording from a MIDI keyboard and moves them to and from a text map.
 * ReadFromMap first restores the defaults through ResetForKind(0), then lets a CMapReader
 * overwrite the fields whose keys are present, and last checks the limits that tie fields
 * together. WriteToMap produces the same keys, so the two lists must stay in step. The free
 * functions turn step numbers into milliseconds or percent and classify a mapping mode.
 */
#include "music/settings/RynRecordSettings.h"

#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"

namespace {
constexpr uint16_t kFileId = 2206;

// Reads the keys in order; once one fails, later keys are not parsed.
class CMapReader {
public:
    explicit CMapReader(const KepStringMap& map) : m_map(map) {}
    bool ok = true;

    void Byte(const char* key, uint8_t& value, uint8_t max)
    {
        CVrxTraceScope trace(kFileId, 6);
        if (const std::string* text = Find(key))
            ok = VrxTextToByte(value, *text, 0, max);
    }
    void Word(const char* key, uint16_t& value, uint16_t max)
    {
        CVrxTraceScope trace(kFileId, 7);
        if (const std::string* text = Find(key))
            ok = VrxTextToWord(value, *text, 0, max);
    }
    void Long(const char* key, int32_t& value, int32_t min, int32_t max)
    {
        CVrxTraceScope trace(kFileId, 8);
        if (const std::string* text = Find(key))
            ok = VrxTextToLong(value, *text, min, max);
    }
    void Flag(const char* key, bool& value)
    {
        CVrxTraceScope trace(kFileId, 9);
        if (const std::string* text = Find(key))
            ok = VrxTextToBool(value, *text);
    }

private:
    // Null stands for two cases, an absent key and an earlier failure, and in both the caller
    // leaves value and ok as they are. An absent key therefore keeps its default, and a later good
    // key cannot set ok back to true.
    const std::string* Find(const char* key) const
    {
        CVrxTraceScope trace(kFileId, 10);
        if (!ok)
            return nullptr;
        const auto found = m_map.find(key);
        return found == m_map.end() ? nullptr : &found->second;
    }
    // Held by reference, so the map must outlive the reader.
    const KepStringMap& m_map;
};
} // namespace

// Step 4 gives 500 ms. Step 0 and steps outside 1 to 8 give 0.
int CaptureDelayMs(int step)
{
    CVrxTraceScope trace(kFileId, 11);
    static constexpr int kDelays[] = { 0, 100, 200, 300, 500, 1000, 2000, 3000, 5000 };
    return step >= 1 && step <= 8 ? kDelays[step] : 0;
}

// One step is 5 percent: -10 gives 50, 3 gives 115 and 10 gives 150. A step out of range counts as
// no change, 100.
int TempoAdjustPercent(int step)
{
    CVrxTraceScope trace(kFileId, 12);
    return step >= -10 && step <= 10 ? 100 + 5 * step : 100;
}

bool IsGuitarRhythmMapping(int mode)
{
    CVrxTraceScope trace(kFileId, 13);
    return mode >= 5 && mode <= 8;
}

void CRynRecordSettings::ResetDefaults()
{
    CVrxTraceScope trace(kFileId, 1);
    ResetForKind(0);
}

void CRynRecordSettings::ResetForKind(int trackKind)
{
    CVrxTraceScope trace(kFileId, 2);
    keyLeft = 36;
    keyRight = 95;
    // Kinds 1 and 3 leave these four fields alone; a reset for kind 1 touches just the key range
    // and cCap.
    if (trackKind != 1 && trackKind != 3) {
        countOff = 1;
        recMet = 1;
        tempoAdj = 0;
        rtm = 1;
    }
    if (trackKind == 0 || trackKind == 4) {
        mkm = 1;
        esmMel = 1;
    }
    if (trackKind == 0 || trackKind == 2) {
        rkm = 0;
        rKey = 128;
        joinTones = true;
    }
    if (trackKind == 0 || trackKind == 5) {
        dkm = 2;
        dKey = 128;
    }
    if (trackKind == 0 || trackKind == 1)
        cCap = 4;
    if (trackKind == 0 || trackKind == 3)
        sCap = 1;
}

void CRynRecordSettings::WriteToMap(KepStringMap& map) const
{
    CVrxTraceScope trace(kFileId, 3);
    map.clear();
    map["KeyLeft"] = VrxByteToText(keyLeft);
    map["KeyRight"] = VrxByteToText(keyRight);
    map["Mkm"] = VrxWordToText(mkm);
    map["EsmMel"] = VrxWordToText(esmMel);
    map["Rkm"] = VrxWordToText(rkm);
    map["RKey"] = VrxByteToText(rKey);
    map["Dkm"] = VrxWordToText(dkm);
    map["DKey"] = VrxByteToText(dKey);
    map["CCap"] = VrxWordToText(cCap);
    map["SCap"] = VrxWordToText(sCap);
    map["CountOff"] = VrxWordToText(countOff);
    map["RecMet"] = VrxWordToText(recMet);
    map["TempoAdj"] = VrxIntToText(tempoAdj);
    map["Rtm"] = VrxWordToText(rtm);
    map["JoinTones"] = VrxBoolToText(joinTones);
}

bool CRynRecordSettings::ReadFromMap(const KepStringMap& map)
{
    CVrxTraceScope trace(kFileId, 4);
    // Defaults go in first so that a key missing from the map does not keep the value of an
    // earlier read.
    ResetDefaults();
    CMapReader reader(map);
    reader.Byte("KeyLeft", keyLeft, 127);
    reader.Byte("KeyRight", keyRight, 127);
    reader.Word("Mkm", mkm, 12);
    reader.Word("EsmMel", esmMel, 2);
    reader.Word("Rkm", rkm, 8);
    // The full byte range parses here; the test against 128 at the end rejects 129 to 255.
    reader.Byte("RKey", rKey, 255);
    reader.Word("Dkm", dkm, 3);
    reader.Byte("DKey", dKey, 255);
    reader.Word("CCap", cCap, 8);
    reader.Word("SCap", sCap, 8);
    reader.Word("CountOff", countOff, 2);
    reader.Word("RecMet", recMet, 3);
    reader.Long("TempoAdj", tempoAdj, -10, 10);
    reader.Word("Rtm", rtm, 7);
    reader.Flag("JoinTones", joinTones);
    // An octave is the narrowest keyboard the Record Options dialog leaves.
    return reader.ok && keyLeft + 12 <= keyRight && rKey <= 128 && dKey <= 128;
}

void CRynRecordSettings::CopyFrom(const CKepSettings& other, bool copyVariant)
{
    CVrxTraceScope trace(kFileId, 5);
    const auto* source = dynamic_cast<const CRynRecordSettings*>(&other);
    // Tested before the base class copies anything, so settings of another class leave this object
    // unchanged.
    if (source == nullptr) {
        AssertFail(276);
        return;
    }
    CKepSettings::CopyFrom(other, copyVariant);
    keyLeft = source->keyLeft;
    keyRight = source->keyRight;
    mkm = source->mkm;
    esmMel = source->esmMel;
    rkm = source->rkm;
    rKey = source->rKey;
    dkm = source->dkm;
    dKey = source->dKey;
    cCap = source->cCap;
    sCap = source->sCap;
    countOff = source->countOff;
    recMet = source->recMet;
    tempoAdj = source->tempoAdj;
    rtm = source->rtm;
    joinTones = source->joinTones;
}
