#pragma once
#include "framework/foundation/KepMidiTrack.h"

#include <string>
#include <string_view>
#include <vector>

class CKepEventKernel;
struct RynExportOptions;

// Writes the compiled MIDI tracks of a song export as Standard MIDI files: one file of format 0
// or 1 at the options' path, or one format-0 file per track named after the track. Every file is
// written beside its target and renamed over it, so a failed export leaves older files intact.
class CRynMidiExporter {
public:
    static constexpr uint16_t kOneFilePerTrack = 0x8000;

    // Keeps the first track's tempo, time and key signature events for the files of later
    // tracks and puts the credit
    // events at the start of the first track.
    void Prepare(std::vector<CKepMidiTrack>& tracks, const std::vector<CKepEventKernel>& credits);
    // False with the message in the error text when a file could not be opened or written;
    // the files written before it stay.
    bool Write(const std::vector<CKepMidiTrack>& tracks, const std::vector<std::string>& names, int32_t endTick,
               int32_t division, const RynExportOptions& options);

    const std::vector<std::string>& GetFileNames() const { return m_fileNames; }
    const std::string& GetErrorText() const { return m_errorText; }
    // The message that lists the files written, one bulleted line each.
    std::string GetSuccessText(const RynExportOptions& options) const;
    // The file name a track's name gives: only characters a file name may hold, so never a
    // path, "." or ".."; "Track n" (n = index + 1) when nothing is left.
    static std::string TrackFileName(std::string_view name, int index);
    // The paths an export writes for the tracks of these names, the tracks that go into its
    // files only, in the order written: none for no track; the one file of the options; or,
    // one file per track, each named after its track, "Track n" for the n-th file without a
    // name, and a name already taken numbered " (2)", " (3)"...
    static std::vector<std::string> FilePaths(const std::vector<std::string>& names,
                                              const RynExportOptions& options);

private:
    bool WriteFile(const std::string& path, const std::vector<const CKepEventArray*>& tracks, int16_t format,
                   int32_t division, int32_t endTick);

    CKepMidiTrack m_tempo;
    CKepMidiTrack m_signatures;
    std::vector<std::string> m_fileNames;
    std::string m_errorText;
};
