/*
 * Checks the facade that builds MIDI event records and reads them back. Its setters write into one
 * record that the facade owns and return a pointer to it, so a later setter overwrites what an
 * earlier pointer shows. The facade can also be attached to a record of the caller, which it then
 * reads and changes in place. Records are compared through their text form, and calls with bad
 * arguments are checked both for the fault they report and for the usable record they still
 * return.
 */
#include "framework/foundation/KepMidiEvent.h"
#include "framework/foundation/KepMidiKinds.h"

#include "AssertCapture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

std::string RecordText(const CKepEventKernel* record)
{
    std::string text;
    record->ToText(text);
    return text;
}

struct BuilderCase {
    const char* name;
    // The returned record belongs to the facade passed in, so it may be used only while that
    // facade lives.
    std::function<CKepEventKernel*(CKepMidiEvent&)> build;
    const char* text;  // the record's text form: kind, values, data bytes
};

// The end byte 0xF7 is part of the data, while the leading 0xF0 is not: it is already in the kind
// code.
const uint8_t kSysExBytes[] = {0x41, 0x10, 0xF7};
const uint8_t kMetaBytes[] = {0x01, 0x02};

// Values print in hexadecimal without padding, data bytes as two digits each. A bend is shifted by
// 8192 and split into 7-bit halves, low first: -1 gives 8191, so 7F,3F. Tempo counts tenths of a
// beat per minute: 600,000,000 / 1234 is cut to 486223 = 0x076B4F. The time signature stores its
// lower number as a power of two, 8 as 3, and 0 is treated like 1. Master volume sends its low 7
// bits first, 0x1234 as 34 24, whereas stream tempo sends the high ones first, 1200 as 09 30.
const BuilderCase kBuilderCases[] = {
    {"note off", [](CKepMidiEvent& e) { return e.SetNoteOff(1, 60, 0); }, "10030080,1,3C,0"},
    {"note on", [](CKepMidiEvent& e) { return e.SetNoteOn(2, 60, 100); }, "10030090,2,3C,64"},
    {"key pressure", [](CKepMidiEvent& e) { return e.SetKeyPressure(3, 61, 5); }, "100300A0,3,3D,5"},
    {"controller", [](CKepMidiEvent& e) { return e.SetController(15, 7, 127); }, "100300B0,F,7,7F"},
    {"program", [](CKepMidiEvent& e) { return e.SetProgram(0, 5); }, "100200C0,0,5"},
    {"channel pressure", [](CKepMidiEvent& e) { return e.SetChannelPressure(9, 64); }, "100200D0,9,40"},
    {"channel message", [](CKepMidiEvent& e) { return e.SetChannelMessage(0xB0, 4, 10, 20); }, "100300B0,4,A,14"},
    {"two-value channel message", [](CKepMidiEvent& e) { return e.SetChannelMessage(0xC0, 4, 10, 20); },
     "100200C0,4,A"},
    {"bend centre", [](CKepMidiEvent& e) { return e.SetPitchBend(0, 0); }, "100300E0,0,0,40"},
    {"bend lowest", [](CKepMidiEvent& e) { return e.SetPitchBend(0, -8192); }, "100300E0,0,0,0"},
    {"bend highest", [](CKepMidiEvent& e) { return e.SetPitchBend(0, 8191); }, "100300E0,0,7F,7F"},
    {"bend -1", [](CKepMidiEvent& e) { return e.SetPitchBend(0, -1); }, "100300E0,0,7F,3F"},
    {"null", [](CKepMidiEvent& e) { return e.SetNull(); }, "10000000"},
    {"sysex", [](CKepMidiEvent& e) { return e.SetSysEx(3, kSysExBytes); }, "108000F0,4110F7"},
    {"meta in table", [](CKepMidiEvent& e) { return e.SetMeta(0x51, 2, kMetaBytes); }, "1080FF51,0102"},
    {"meta not in table", [](CKepMidiEvent& e) { return e.SetMeta(0x09, 2, kMetaBytes); }, "1081FF80,9,0102"},
    {"text", [](CKepMidiEvent& e) { return e.SetText("Hi"); }, "1080FF01,4869"},
    {"copyright", [](CKepMidiEvent& e) { return e.SetCopyright("C"); }, "1080FF02,43"},
    {"track name", [](CKepMidiEvent& e) { return e.SetTrackName("Bass"); }, "1080FF03,42617373"},
    {"lyric", [](CKepMidiEvent& e) { return e.SetLyric("la"); }, "1080FF05,6C61"},
    {"marker", [](CKepMidiEvent& e) { return e.SetMarker(""); }, "1080FF06,"},
    {"end of track", [](CKepMidiEvent& e) { return e.SetEndOfTrack(); }, "1080FF2F,"},
    {"tempo 120", [](CKepMidiEvent& e) { return e.SetTempo(1200); }, "1080FF51,07A120"},
    {"tempo 60", [](CKepMidiEvent& e) { return e.SetTempo(600); }, "1080FF51,0F4240"},
    {"tempo truncates", [](CKepMidiEvent& e) { return e.SetTempo(1234); }, "1080FF51,076B4F"},
    {"time 4/4", [](CKepMidiEvent& e) { return e.SetTimeSignature(4, 4, 24, 8); }, "1080FF58,04021808"},
    {"time 6/8", [](CKepMidiEvent& e) { return e.SetTimeSignature(6, 8, 36, 8); }, "1080FF58,06032408"},
    {"time 3/2", [](CKepMidiEvent& e) { return e.SetTimeSignature(3, 2, 48, 8); }, "1080FF58,03013008"},
    {"time 5/16", [](CKepMidiEvent& e) { return e.SetTimeSignature(5, 16, 6, 8); }, "1080FF58,05040608"},
    {"time x/1", [](CKepMidiEvent& e) { return e.SetTimeSignature(1, 1, 96, 8); }, "1080FF58,01006008"},
    {"time x/0", [](CKepMidiEvent& e) { return e.SetTimeSignature(1, 0, 96, 8); }, "1080FF58,01006008"},
    {"key D major", [](CKepMidiEvent& e) { return e.SetKeySignature(2, false); }, "1080FF59,0200"},
    {"key D minor", [](CKepMidiEvent& e) { return e.SetKeySignature(-1, true); }, "1080FF59,FF01"},
    {"master volume", [](CKepMidiEvent& e) { return e.SetMasterVolume(0x3FFF); }, "108000F0,7F7F04017F7FF7"},
    {"master volume split", [](CKepMidiEvent& e) { return e.SetMasterVolume(0x1234); }, "108000F0,7F7F04013424F7"},
    {"GM on", [](CKepMidiEvent& e) { return e.SetGeneralMidi(true); }, "108000F0,7E7F0901F7"},
    {"GM off", [](CKepMidiEvent& e) { return e.SetGeneralMidi(false); }, "108000F0,7E7F0902F7"},
    {"stream position", [](CKepMidiEvent& e) { return e.SetStreamPosition(0x12345678, 0x00010002); },
     "108000F0,7D0001020304050607080000000100000002F7"},
    {"stream signal", [](CKepMidiEvent& e) { return e.SetStreamSignal(1, 0); },
     "108000F0,7D0100000000000000010000000000000000F7"},
    {"stream tempo", [](CKepMidiEvent& e) { return e.SetStreamTempo(1200, 1000); }, "108000F0,7D02093007 68F7"},
    {"stream volume", [](CKepMidiEvent& e) { return e.SetStreamVolume(0x3FFF, 0x2000); },
     "108000F0,7D037F7F4000F7"},
};

TEST(KepMidiEventTest, BuildersMakeExactRecords)
{
    for (const BuilderCase& c : kBuilderCases) {
        SCOPED_TRACE(c.name);
        CKepMidiEvent event;
        CKepEventKernel* record = c.build(event);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record, event.GetOwnedKernel());
        std::string expected = c.text;
        // One row of the table has a space in its text, which the record's own text form does not
        // have.
        std::erase(expected, ' ');
        EXPECT_EQ(RecordText(record), expected);
        // Building also binds the facade to the new record, so the readers work without a separate
        // attach.
        EXPECT_TRUE(event.IsValid());
    }
}

TEST(KepMidiEventTest, BuildingAgainReusesTheOwnedRecord)
{
    CKepMidiEvent event;
    CKepEventKernel* first = event.SetText("abc");
    CKepEventKernel* second = event.SetNoteOn(0, 1, 2);
    // The same record is rewritten from a kind with data bytes to one with plain values. Nothing
    // of the old text may remain, and the first pointer now shows the note.
    EXPECT_EQ(first, second);
    EXPECT_EQ(RecordText(second), "10030090,0,1,2");
}

TEST(KepMidiEventTest, ReadersOfTheBoundRecord)
{
    CKepMidiEvent event;
    // With no record bound, the readers answer neutral values instead of failing. 128 stands for
    // "no such value", since a MIDI data byte ends at 127.
    EXPECT_FALSE(event.IsValid());
    EXPECT_FALSE(event.IsChannelMessage());
    EXPECT_EQ(event.GetStatus(), 0);
    EXPECT_EQ(event.GetData1(), 128);
    EXPECT_EQ(event.GetData2(), 128);
    EXPECT_EQ(event.GetName(), "");
    EXPECT_EQ(event.GetSysExHeader(), 0u);

    event.SetNoteOn(3, 60, 100);
    EXPECT_TRUE(event.IsChannelMessage());
    // The status comes back without the channel 3 that was set.
    EXPECT_EQ(event.GetStatus(), 0x90);
    EXPECT_EQ(event.GetData1(), 60);
    EXPECT_EQ(event.GetData2(), 100);

    event.SetProgram(1, 5);
    EXPECT_EQ(event.GetStatus(), 0xC0);
    EXPECT_EQ(event.GetData1(), 5);
    // A program change has a single data value, so the second one is reported as absent.
    EXPECT_EQ(event.GetData2(), 128);

    event.SetNull();
    EXPECT_TRUE(event.IsValid());
    EXPECT_FALSE(event.IsChannelMessage());
    EXPECT_EQ(event.GetData1(), 128);

    // That value is the meta type 9. It must not be taken for a data byte, nor may the kind be
    // given a channel status.
    event.SetMeta(0x09, 0, nullptr);  // one value only
    EXPECT_EQ(event.GetData1(), 128);
    EXPECT_EQ(event.GetStatus(), 0);

    event.SetGeneralMidi(true);
    // The header is the first four data bytes with the first one highest.
    EXPECT_EQ(event.GetSysExHeader(), 0x7E7F0901u);
    const uint8_t shortSysEx[] = {0x43, 0xF7};
    event.SetSysEx(2, shortSysEx);
    // Bytes that a short message lacks count as zero.
    EXPECT_EQ(event.GetSysExHeader(), 0x43F70000u);
}

TEST(KepMidiEventTest, NamesOfTheFamily)
{
    CKepMidiEvent event;
    // The name is looked up by kind alone, so it is available before any record is bound.
    EXPECT_EQ(event.GetName(KEP_MIDI_NOTE_ON), "Midi Event");
    EXPECT_EQ(event.GetName(KEP_MIDI_META_OTHER), "Midi Event");
    EXPECT_EQ(event.GetName(0x34940006), "");  // a segment-event kind
    event.SetTempo(1200);
    EXPECT_EQ(event.GetName(), "Midi Event");
}

TEST(KepMidiEventTest, SetChannelChangesAttachedChannelMessagesOnly)
{
    CKepMidiEvent builder;
    CKepEventKernel note;
    // The copy is needed because the next setter of the builder overwrites this same record.
    note.Copy(*builder.SetNoteOn(0, 60, 100));
    CKepEventKernel text;
    text.Copy(*builder.SetText("x"));

    CKepMidiEvent event;
    event.AttachKernel(&note);
    event.SetChannel(9);
    // Value 0 of a channel message is its channel. The change shows in the caller's own record,
    // not in a copy.
    EXPECT_EQ(note.GetByte(0), 9);
    event.AttachKernel(&text);
    event.SetChannel(9);
    // A text event has no channel, so the call leaves it as it was.
    EXPECT_EQ(RecordText(&text), "1080FF01,78");
    event.DetachKernel();
}

TEST(KepMidiEventTest, TempoAndSysExHeaderOfRecords)
{
    CKepMidiEvent event;
    EXPECT_EQ(KepGetTempo(event.SetTempo(600)), 1000000u);
    const uint8_t twoBytes[] = {0x07, 0xA1};
    // A tempo event needs exactly three data bytes. With two, the result is the MIDI default of
    // 500,000 microseconds per quarter note, which is 120 beats per minute.
    EXPECT_EQ(KepGetTempo(event.SetMeta(0x51, 2, twoBytes)), 500000u);
    EXPECT_EQ(KepGetSysExHeader(nullptr), 0u);
    // A null record or one that is not system exclusive gives 0.
    EXPECT_EQ(KepGetSysExHeader(event.SetNoteOn(0, 1, 2)), 0u);
    EXPECT_EQ(KepGetSysExHeader(event.SetStreamTempo(1200, 1000)), 0x7D020930u);
}

TEST(KepMidiEventTest, InternalFaultsStillGiveSafeRecords)
{
    // The capture collects the faults in the order they occur, so the indexes at the end follow
    // the order of the calls below.
    AssertCapture capture;
    CKepMidiEvent event;

    // The status must be a bare channel status. Otherwise a null event is built, and callers still
    // get a record they can dereference.
    EXPECT_TRUE(event.SetChannelMessage(0x93, 0, 1, 2)->IsNull());  // status with a channel
    EXPECT_TRUE(event.SetChannelMessage(0xF0, 0, 1, 2)->IsNull());
    EXPECT_EQ(RecordText(event.SetPitchBend(0, 8192)), "100300E0,0,7F,7F");  // clamped
    // One above the 14-bit range is held at 0x3FFF, sent as 7F 7F.
    EXPECT_EQ(RecordText(event.SetMasterVolume(0x4000)), "108000F0,7F7F04017F7FF7");
    EXPECT_EQ(KepGetTempo(event.SetNoteOn(0, 1, 2)), 500000u);
    // A tempo of 0 or below 3.6 beats per minute gives the slowest tempo three bytes hold.
    EXPECT_EQ(RecordText(event.SetTempo(0)), "1080FF51,FFFFFF");
    EXPECT_EQ(RecordText(event.SetTempo(35)), "1080FF51,FFFFFF");
    // 600,000,000 / 36 is 16,666,666 = 0xFE502A, which just fits. For 35 the quotient 17,142,857
    // is above the three-byte limit 0xFFFFFF = 16,777,215.
    EXPECT_EQ(RecordText(event.SetTempo(36)), "1080FF51,FE502A");

    // Each of the five calls before the tempo ones reports a fault, and the three tempo calls add
    // just one between them. A tempo that is merely too slow and one that is zero are thus not
    // reported alike, though they give the same record.
    ASSERT_EQ(capture.Count(), 6u);
    EXPECT_EQ(capture.Faults()[0], "A1@1051012");
    EXPECT_EQ(capture.Faults()[2], "A629@1051019");
    EXPECT_EQ(capture.Faults()[3], "A1005@1051033");
    EXPECT_EQ(capture.Faults()[4], "A237@1068010");
    EXPECT_EQ(capture.Faults()[5], "A2@1051030");
}

TEST(KepMidiEventTest, DynamicCreationGivesAnUnboundFacade)
{
    // The caller owns the created object, and here it is deleted through the base type. The name
    // still comes from the MIDI facade.
    std::unique_ptr<CKepEventShell> shell(CKepMidiEvent::CreateObject());
    EXPECT_FALSE(shell->IsValid());
    EXPECT_EQ(shell->GetName(KEP_MIDI_SYSEX), "Midi Event");
}

} // namespace
