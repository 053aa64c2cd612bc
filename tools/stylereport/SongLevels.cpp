/*
 * Measures how the melody of each saved song stands against its accompaniment, chorus by chorus.
 * The songs of a folder are loaded in order of path, and the first section of each is cut into
 * runs of bars at its markers. For each run chosen tracks are compiled into streams and rendered
 * one after another, and the levels are gathered in one record. Songs that can't be read and runs
 * without enough melody or length are passed over.
 */
#include "tools/stylereport/Render.h"
#include "tools/stylereport/Takes.h"

#include "app/product/SongSettings.h"
#include "app/product/StaffSettings.h"
#include "common/VrxProduct.h"
#include "framework/foundation/KepArchive.h"
#include "framework/foundation/KepMidiStream.h"
#include "music/compiler/RynSectionCompiler.h"
#include "music/document/RynSectionArray.h"
#include "music/document/RynSong.h"
#include "music/services/RynStyleManager.h"
#include "music/song/RynSection.h"
#include "music/song/RynSongSettings.h"
#include "platform/shell/DiskFile.h"

#include <algorithm>
#include <filesystem>

namespace stylereport {

std::vector<ChorusLevel> SongLevels(CRynStyleManager& library, const std::string& folder)
{
    std::vector<std::filesystem::path> paths;
    std::error_code code;
    // With an error code, a folder that can't be opened gives an empty list instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, code)) {
        if (entry.path().extension() == ".vrs")
            paths.push_back(entry.path());
    }
    // A directory is listed in no set order; sorting keeps the results in the same order from run
    // to run.
    std::sort(paths.begin(), paths.end());
    std::vector<ChorusLevel> levels;
    for (const auto& path : paths) {
        // The style manager belongs to the class and not to one song, so it is set just around the
        // construction and cleared straight after.
        CRynSong::SetStyleManager(&library);
        CRynSong song(false, CSongSettings::ThisClass(), CStaffSettings::ThisClass());
        CRynSong::SetStyleManager(nullptr);
        CKepArchive archive(VrxGetArchiveSignature());
        CDiskFile file;
        // The order counts: the archive is filled from the open file before the song reads it, and
        // the first step that fails skips the song.
        if (!file.Open(path.string(), CDiskFile::Mode::Read) || archive.Read(file, 0) != 0 || song.ReadArchive(archive, 0) != 0)
            continue;
        const CRynSection& section = *song.GetSections().GetAt(0);
        const CRynSongSettings& settings = song.GetSongSettings();
        const CRynSectionCompiler compiler(section, uint16_t(settings.GetTempo()), uint16_t(settings.GetVolume()), 40,
            128, 1, 0, 1, false);
        // The level of some tracks over bars first to last, both included. A failed compilation
        // gives -1000, so it reads as silence.
        auto level = [&](std::vector<uint16_t> tracks, int first, int last) {
            CKepMidiStream stream;
            return compiler.CompileStream(stream, nullptr, tracks, first, last, 0, 0, 1, 0) ? RenderLoudness(stream).rmsDb
                                                                                             : -1000.0;
        };
        std::vector<int> starts;
        for (int bar = 0; bar < section.GetBarCount(); ++bar) {
            if (section.HasMarker(bar))
                starts.push_back(bar);
        }
        // The end of the section closes the last run: markers at bars 0 and 12 of 24 give runs 0
        // to 11 and 12 to 23. Without markers this is the one entry, and there are no runs.
        starts.push_back(section.GetBarCount());
        for (size_t run = 0; run + 1 < starts.size(); ++run) {
            ChorusLevel chorus;
            chorus.song = path.stem().string();
            chorus.first = starts[run];
            chorus.last = starts[run + 1] - 1;
            chorus.melodyDb = level({0x0400}, chorus.first, chorus.last);
            // The melody is measured first, so a run where it is as good as silent costs no
            // further renders. Runs under four bars are dropped too.
            if (chorus.melodyDb < -60 || chorus.last - chorus.first < 3)
                continue;
            // Both start beyond any real level, so the first part measured replaces them.
            chorus.loudestDb = -1000;
            chorus.quietestDb = 1000;
            for (const uint16_t part : {0x0200, 0x0401, 0x0402, 0x0500}) {
                const double db = level({part}, chorus.first, chorus.last);
                chorus.loudestDb = std::max(chorus.loudestDb, db);
                // This track can raise the loudest level but is kept out of the quietest.
                if (part != 0x0401)
                    chorus.quietestDb = std::min(chorus.quietestDb, db);
            }
            chorus.mixDb = level({}, chorus.first, chorus.last);
            levels.push_back(chorus);
        }
    }
    return levels;
}

} // namespace stylereport
