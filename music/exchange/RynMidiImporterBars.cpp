/*
 * Works out the bars of the song and the control that shapes its loudness. BuildBars runs first,
 * on control music still in source ticks, and gives the start tick that Import measures times
 * from. ChooseLevelControl runs once times are shifted and scaled; unless master volume is chosen,
 * it turns the chosen controller of the music tracks into one master volume curve with
 * BuildLevelCurve and leaves each track a single fixed level. Both write to the log while it is
 * on.
 */
#include "music/exchange/RynMidiImporter.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/foundation/KepValueArray.h"
#include "music/theory/RynMusicEvent.h"
#include "music/theory/RynMusicEventTypes.h"
#include "platform/core/MulDiv.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {
constexpr uint16_t kFileId = 2094;
constexpr int32_t kFullLevel = 0x3FFF;

// The high byte of a time signature is the numerator, the low byte the denominator. 6/8 is 0x0608
// and at division 480 gives 4 * 480 * 6 / 8 = 1440 ticks. A zero denominator gives 0 instead of a
// division by zero.
int32_t BarTicks(int32_t division, uint16_t timeSig)
{
    CVrxTraceScope trace(kFileId, 18);
    const int32_t denominator = timeSig & 0xFF;
    return denominator != 0 ? MulDiv(4 * division, timeSig >> 8, denominator) : 0;
}

std::string Centred(const char* title, int width)
{
    CVrxTraceScope trace(kFileId, 19);
    const int length = int(std::string_view(title).size());
    std::string line(size_t(std::max(0, (width - length) / 2)), ' ');
    return line + title;
}

std::string Format(const char* format, int a, int b, int c, int d = 0, int e = 0)
{
    CVrxTraceScope trace(kFileId, 20);
    char text[128];
    // All five numbers are passed whatever the format uses; printf ignores the surplus. A format
    // may hold at most five int fields, and text beyond 127 characters is cut.
    std::snprintf(text, sizeof text, format, a, b, c, d, e);
    return text;
}
} // namespace

bool CRynMidiImporter::IsAllowedTimeSig(uint16_t timeSig)
{
    CVrxTraceScope trace(kFileId, 21);
    const int numerator = timeSig >> 8;
    switch (timeSig & 0xFF) {
    case 2: return numerator >= 1 && numerator <= 3;
    case 4: return numerator >= 1 && numerator <= 7;
    case 8: return numerator >= 2 && numerator <= 15;
    default: return false;
    }
}

int32_t CRynMidiImporter::BuildBars(CRynTimeSigArray& bars, const CRynMusicTrack& control,
                                    const MidiImportOptions& options)
{
    CVrxTraceScope trace(kFileId, 8);
    bars.Reset(m_division);
    // The signatures in file order; the first allowed one (the last of its tick) starts.
    struct Signature {
        int32_t tick;
        uint16_t timeSig;
    };
    std::vector<Signature> signatures;
    for (int i = 0; i < control.GetCount(); ++i) {
        if (control.GetTypeAt(i) == RYN_MUSIC_TIME_SIG)
            signatures.push_back({control.GetTime(i), control.GetEvent(i)->GetWord(0)});
    }
    int first = -1;
    for (int i = 0; i < int(signatures.size()); ++i) {
        if (!IsAllowedTimeSig(signatures[size_t(i)].timeSig))
            continue;
        // Relies on the signatures being in tick order. With 4/4 and then 3/4 both at tick 0, the
        // loop moves on to 3/4 and stops at the first allowed one of a later tick.
        if (first >= 0 && signatures[size_t(i)].tick != signatures[size_t(first)].tick)
            break;
        first = i;
    }
    const int32_t origin = options.originTick;
    int32_t start = origin == KEP_NONE ? 0 : origin;
    uint16_t current = 0x0404;
    if (first >= 0) {
        current = signatures[size_t(first)].timeSig;
        // An origin that is already set is used as it stands; only the signature is taken over.
        if (origin == KEP_NONE) {
            start = signatures[size_t(first)].tick;
            const int32_t length = BarTicks(m_division, current);
            const int32_t firstNote = options.firstNoteTick == KEP_NONE ? 0 : options.firstNoteTick;
            // Moves the start back by whole bars, rounded up, until it is not after the first
            // note. In 4/4 at division 480, a signature at 3840 and a first note at 1000 give two
            // bars back, so 0. The start can turn negative: 960 with a note at 0 gives -960.
            if (length > 0 && start > firstNote)
                start -= int32_t((int64_t(start) - firstNote + length - 1) / length * length);
        }
    }
    if (m_log != nullptr) {
        const std::string rule(37, '=');
        LogText("\r\n\r\n\r\n" + rule + "\r\n" + Centred("TIME SIGNATURE EVENTS", 37) + "\r\n" + rule + "\r\n");
        LogText("Bars     Tick    Time Sig     Shift\r\n" + rule + "\r\n");
        if (first >= 0)
            LogText(Format("      %7d     %2d/%1d", start, current >> 8, current & 0xFF) + "\r\n");
        else
            LogText(Format("      %7d    (%2d/%1d)", start, 4, 4) + "\r\n");
    }
    // A hostile end tick must not make more bars than a song holds.
    const int32_t end = m_endTick == KEP_NONE ? start : m_endTick;
    size_t next = 0;
    // Signatures up to the start are skipped, since the starting one is already in current.
    while (next < signatures.size() && signatures[next].tick <= start)
        ++next;
    int32_t position = start;
    int sinceChange = 0;
    while (position < end && bars.GetBarCount() < kMaxBars) {
        const int32_t length = std::max(1, BarTicks(m_division, current));
        const int32_t barEnd = position + length;
        int pending = -1;
        // A change takes effect at the end of the bar it falls in, and the last allowed one there
        // wins. With bars of 1920 ticks from 0, a change at 2000 lies in the second bar and
        // applies from 3840, logged with a shift of 1840. One exactly on a bar end applies there,
        // which is why the test includes barEnd.
        for (; next < signatures.size() && signatures[next].tick <= barEnd; ++next) {
            const Signature& s = signatures[next];
            if (IsAllowedTimeSig(s.timeSig)) {
                if (pending >= 0 && m_log != nullptr)
                    LogText(Format("      %7d    >%2d/%1d<    * discard", signatures[size_t(pending)].tick,
                                   signatures[size_t(pending)].timeSig >> 8, signatures[size_t(pending)].timeSig & 0xFF)
                            + "\r\n");
                pending = int(next);
            } else if (m_log != nullptr) {
                LogText(Format("      %7d    >%2d/%1d<    * discard", s.tick, s.timeSig >> 8, s.timeSig & 0xFF) + "\r\n");
            }
        }
        // Added before the pending change becomes current, because this bar still has the old
        // meter.
        bars.AppendBars(current, 1);
        ++sinceChange;
        if (pending >= 0) {
            const Signature& s = signatures[size_t(pending)];
            current = s.timeSig;
            LogText(Format("%4d  %7d     %2d/%1d     %8d", sinceChange, s.tick, s.timeSig >> 8, s.timeSig & 0xFF,
                           barEnd - s.tick)
                    + "\r\n");
            sinceChange = 0;
        }
        position = barEnd;
    }
    LogText(Format("%4d  %7d    == EOT ==", sinceChange, end, 0) + "\r\n");
    return start;
}

int32_t CRynMidiImporter::BuildLevelCurve(CKepValueArray& curve, const std::vector<const CRynMusicTrack*>& tracks,
                                          int32_t length, uint32_t kind)
{
    CVrxTraceScope trace(kFileId, 9);
    curve.RemoveAll();
    if (tracks.empty())
        return 0;
    std::vector<CKepValueArray> curves(tracks.size());
    std::vector<int32_t> peaks(tracks.size(), 0);
    int32_t highest = 0;
    for (size_t t = 0; t < tracks.size(); ++t) {
        CKepValueArray& c = curves[t];
        for (int i = 0; i < tracks[t]->GetCount(); ++i) {
            if (tracks[t]->GetTypeAt(i) == kind)
                c.SetPoint(tracks[t]->GetTime(i), tracks[t]->GetEvent(i)->GetWord(0));
        }
        c.Prune();
        // A track without this controller counts as full level throughout. Its peak stays 0, so it
        // neither raises the highest peak nor gets scaled.
        if (c.IsEmpty()) {
            c.SetPoint(0, kFullLevel);
            continue;
        }
        peaks[t] = c.GetMaxAbs(KEP_NONE, KEP_NONE);
        highest = std::max(highest, peaks[t]);
        if (c.GetPosAt(0) > 0)
            c.SetPoint(0, c.GetValueAt(0));
    }
    // Brings the curves to the same peak, so the mean follows movement and not how loud each track
    // is; ChooseLevelControl keeps that difference as a fixed level per track. With peaks 8000 and
    // 16000 the first curve is doubled. Peaks of 0 are left out because they would be the divisor.
    for (size_t t = 0; t < curves.size(); ++t) {
        if (peaks[t] > 0)
            curves[t].ScaleValues(highest, peaks[t]);
    }
    const int32_t deviation = curve.AverageOf(curves.data(), int(curves.size()), 0, std::max(1, length));
    curve.ClampValues(0, kFullLevel);
    return deviation;
}

void CRynMidiImporter::ChooseLevelControl(MidiImportResult& result, MidiImportOptions& options)
{
    CVrxTraceScope trace(kFileId, 10);
    std::vector<const CRynMusicTrack*> music;
    for (const auto& track : result.music)
        music.push_back(track.get());
    const uint32_t kinds[3] = {RYN_MUSIC_MASTER_VOLUME, RYN_MUSIC_EXPRESSION, RYN_MUSIC_CHAN_VOLUME};
    CKepValueArray curves[3];
    bool built[3] = {false, false, false};
    // -1 asks for an automatic choice between master volume (0), expression (1) and channel volume
    // (2).
    if (options.masterVolume == -1) {
        int32_t deviations[3];
        for (int c = 0; c < 3; ++c) {
            const std::vector<const CRynMusicTrack*> tracks = c == 0 ? std::vector<const CRynMusicTrack*>{&result.control}
                                                                     : music;
            deviations[c] = BuildLevelCurve(curves[c], tracks, result.length, kinds[c]);
            built[c] = true;
        }
        int choice = 0;
        // The curve with more points wins, then the one with less deviation, then the lower
        // number. With 1, 40 and 40 points and deviations 0, 900 and 500, the choice is channel
        // volume.
        for (int c = 1; c < 3; ++c) {
            if (curves[c].GetCount() > curves[choice].GetCount()
                || (curves[c].GetCount() == curves[choice].GetCount() && deviations[c] < deviations[choice]))
                choice = c;
        }
        options.masterVolume = int16_t(choice);
    }
    const int choice = options.masterVolume;
    if (choice < 0 || choice > 2) {
        AssertFail(1014);
        return;
    }
    // Master volume is already in the control music, so nothing has to be converted.
    if (choice == 0)
        return;
    if (!built[choice])
        BuildLevelCurve(curves[choice], music, result.length, kinds[choice]);
    CRynMusicEvent event;
    for (auto& track : result.music) {
        // -1 tells a track without the controller from one whose largest value is 0. The first
        // gets full level, as BuildLevelCurve assumed for it; the second stays at 0.
        int32_t largest = -1;
        // The other events go to a new track in one pass: removing a controller's events one
        // by one moves the rest of a long track for each of them.
        auto kept = std::make_unique<CRynMusicTrack>();
        kept->SetInitialState(track->GetInitialState());
        for (int i = 0; i < track->GetCount(); ++i) {
            if (track->GetTypeAt(i) == kinds[choice])
                largest = std::max<int32_t>(largest, track->GetEvent(i)->GetWord(0));
            else
                kept->Insert(track->GetTime(i), track->GetEvent(i), false);
        }
        track = std::move(kept);
        const uint16_t value = uint16_t(largest < 0 ? kFullLevel : largest);
        track->Insert(0, choice == 1 ? event.SetExpression(value) : event.SetChanVolume(value), true);
    }
    CRynMusicTrack removed;
    for (int i = 0; i < result.control.GetCount(); ++i) {
        if (result.control.GetTypeAt(i) == RYN_MUSIC_MASTER_VOLUME)
            removed.Insert(result.control.GetTime(i), result.control.GetEvent(i), false);
    }
    // Comes before the new curve is inserted, or it would remove that as well.
    result.control.RemoveType(RYN_MUSIC_MASTER_VOLUME);
    // Listed as every other event the import leaves out, in the listing's own columns.
    if (m_log != nullptr && !removed.IsEmpty()) {
        LogSectionHeader("Control Track");
        std::string listing;
        removed.Dump(listing, m_preference, m_lowerOctave);
        LogText(listing);
    }
    const CKepValueArray& curve = curves[choice];
    for (int p = 0; p < curve.GetCount(); ++p)
        result.control.Insert(curve.GetPosAt(p), event.SetMasterVolume(uint16_t(curve.GetValueAt(p)), 0), false);
}
