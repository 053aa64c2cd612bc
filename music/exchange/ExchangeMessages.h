#pragma once
#include <string_view>

// Messages of the MIDI file reader and writer, by their string ids.
inline constexpr int kMsgNotMidiFile = 10302;
inline constexpr std::string_view kTextNotMidiFile = "It  is not a midi file or has an invalid midi file header.";
inline constexpr int kMsgTrackConfiguration = 10305;
inline constexpr std::string_view kTextTrackConfiguration =
    "It has an unknown or invalid midi file track configuration.";
inline constexpr int kMsgChunkError = 10307;
inline constexpr const char* kFormatChunkError = "%s in midi file chunk #%d (chunk offset 0x%08x).";
inline constexpr int kMsgChunkErrorReasons = 10308;
inline constexpr std::string_view kTextChunkErrorReasons = "Unknown read error|EOF in chunk header|EOF in chunk data";
inline constexpr int kMsgFileMapHeading = 10347;
inline constexpr std::string_view kTextFileMapHeading =
    "Offset      Delta       Data            Tick  Ch  Event      Params     Comment";
inline constexpr int kMsgListingHeading = 10350;
inline constexpr int kMsgMapping = 10353;
inline constexpr std::string_view kTextMapping = "Mapping";
// A time-code division is converted at the file's first tempo; this is the answer when
// that gives no usable resolution.
inline constexpr std::string_view kTextTimeCodeDivision =
    "It counts time in frames at a rate that cannot be converted to ticks per quarter note.";

// Messages of a song's MIDI export: a file that does not open, a write that fails, and the
// files written.
inline constexpr int kMsgCannotCreate = 6233;
inline constexpr int kMsgWriteError = 6234;
inline constexpr int kMsgExported = 10397;
// A file of format 1 is built from at most 64 tracks.
inline constexpr std::string_view kTextTooManyTracks = "The song has more tracks than a MIDI file can hold.";
