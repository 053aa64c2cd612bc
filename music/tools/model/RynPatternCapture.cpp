/*
 * Gathers notes from held keys or the mouse, names the chords or scales that hold them and builds
 * the harmony event for the chosen one. OnKeyStates stores the keys and sets a deadline, Advance
 * captures once the caller's clock reaches it, and a mouse key captures at once. Both sources feed
 * one list without duplicates, which Recognize and MakeEvent read. Setup resets keys and timer but
 * leaves that list alone.
 */
#include "music/tools/model/RynPatternCapture.h"

#include "common/VrxTraceScope.h"
#include "music/events/RynSegmentEvent.h"
#include "music/theory/RynMatcher.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2233;
constexpr int kMostMatches = 100;
} // namespace

void CRynPatternCapture::Setup(bool chords, int voiceCount, int delayMs)
{
    CVrxTraceScope trace(kFileId, 1);
    chords_ = chords;
    voiceCount_ = std::clamp(voiceCount, 1, 128);
    delayMs_ = std::max(delayMs, 0);
    std::fill(std::begin(held_), std::end(held_), false);
    mouseKey_ = kNoKey;
    timerRunning_ = false;
}

void CRynPatternCapture::OnKeyStates(const uint16_t* words, uint16_t channelMask, int64_t now)
{
    CVrxTraceScope trace(kFileId, 2);
    // Must run before the states are overwritten. With a delay of 500, keys changed at 1000 are
    // due at 1500; a call at 1600 first captures those keys, then takes in the new ones.
    Advance(now);
    bool any = false;
    for (int n = 0; n < 128; ++n) {
        held_[n] = words != nullptr && (words[n] & channelMask) != 0;
        any = any || held_[n];
    }
    timerRunning_ = any;
    // The deadline moves on each call with a held key, even if nothing changed, so repeated calls
    // with equal states would keep putting the capture off.
    if (any)
        deadline_ = now + delayMs_;
}

void CRynPatternCapture::Advance(int64_t now)
{
    CVrxTraceScope trace(kFileId, 7);
    if (!timerRunning_ || now < deadline_)
        return;
    // Stopping the timer first makes a held chord count once, however often Advance is called
    // afterwards.
    timerRunning_ = false;
    Capture(kKeys);
}

void CRynPatternCapture::OnMouseKey(uint8_t key)
{
    CVrxTraceScope trace(kFileId, 3);
    if (key >= kNoKey) {
        mouseKey_ = kNoKey;
        return;
    }
    // Drops a pending key capture, which would otherwise follow and start the list again as a new
    // source.
    timerRunning_ = false;
    mouseKey_ = key;
    Capture(kMouse);
}

void CRynPatternCapture::Capture(Source source)
{
    CVrxTraceScope trace(kFileId, 4);
    if (!captureOn_)
        return;
    // A new source starts again; so does every chord played on the keys.
    if (source != lastSource_ || (source == kKeys && chords_))
        captured_.clear();
    std::vector<uint8_t> notes;
    if (source == kKeys) {
        for (int n = 0; n < 128; ++n)
            if (held_[n])
                notes.push_back(uint8_t(n));
    } else if (mouseKey_ != kNoKey) {
        notes.push_back(mouseKey_);
    }
    for (uint8_t note : notes) {
        // A repeated note moves to the newest end instead of appearing twice. For a scale with
        // room for three, 60 62 64 followed by 60 becomes 62 64 60, and a further 65 pushes out
        // 62.
        captured_.erase(std::remove(captured_.begin(), captured_.end(), note), captured_.end());
        captured_.push_back(note);
    }
    while (int(captured_.size()) > voiceCount_)
        captured_.erase(captured_.begin());
    lastSource_ = source;
    ++captures_;
}

int CRynPatternCapture::Recognize(const CRynFormulaSettings& types, bool enforceRequired, uint16_t flats,
    int namingStyle, std::vector<RynToolEntry>& found, const std::string& missingLead) const
{
    CVrxTraceScope trace(kFileId, 5);
    found.clear();
    const int n = int(captured_.size());
    if (n == 0)
        return 0;
    CRynPitchArray pitches;
    for (uint8_t note : captured_)
        pitches.Add(note);
    const int matchType = chords_ && enforceRequired ? 1 : 2;
    // The tolerance shrinks as notes come in: three captured notes leave 5 for a chord and 9 for a
    // scale, and it stops at 0.
    const int tolerance = std::max((chords_ ? 8 : 12) - n, 0);
    CRynMatcher matcher;
    matcher.MatchPitches(pitches, matchType, kMostMatches, tolerance, types);
    for (int i = 0; i < matcher.GetCount(); ++i) {
        const CRynMatch& match = matcher.GetMatch(i);
        const std::string text = chords_
            ? CRynMatcher::GetMatchDetails(match, missingLead, false, ',', flats, namingStyle, types)
            : CRynMatcher::GetMatchText(match, '\t', flats, types);
        found.push_back({match.GetPattern(), " " + text});
    }
    return int(found.size());
}

CKepEventKernel* CRynPatternCapture::MakeEvent(uint32_t pattern, int inversionMode) const
{
    CVrxTraceScope trace(kFileId, 6);
    CRynSegmentEvent event;
    if (!chords_) {
        event.MakeScale(int32_t(pattern), 0);
        return event.ReleaseKernel();
    }
    std::vector<uint8_t> notes = captured_;
    std::sort(notes.begin(), notes.end());
    // The highest notes go first; missing voices are empty slots.
    while (int(notes.size()) > voiceCount_)
        notes.erase(notes.begin() + voiceCount_);
    const bool padded = int(notes.size()) < voiceCount_;
    while (int(notes.size()) < voiceCount_)
        notes.push_back(kNoKey);
    CRynPitchArray voicing;
    voicing.SetBytes(notes);
    const uint8_t lowest = notes.empty() ? kNoKey : notes.front();
    // Without a pattern the voicing is all the event can carry, so it is passed whatever the mode.
    // An exact voicing with empty slots goes without a bass.
    if (pattern == 0 || (padded && inversionMode == kExact))
        event.MakeChord(int32_t(pattern), 0, kNoKey, &voicing);
    else if (inversionMode == kBassPitch)
        event.MakeChord(int32_t(pattern), 0, lowest, nullptr);
    else if (inversionMode == kExact)
        event.MakeChord(int32_t(pattern), 0, lowest, &voicing);
    else
        event.MakeChord(int32_t(pattern), 0, kNoKey, nullptr);
    return event.ReleaseKernel();
}
