// Reads arbitrary bytes as a song file into a song: every input must answer 0, 6281 or a
// layout problem, never crash, and a refused file must leave the song exactly as it was.
#include "app/product/SongSettings.h"
#include "app/product/StaffSettings.h"
#include "common/VrxProduct.h"
#include "framework/foundation/KepArchive.h"
#include "music/document/RynSong.h"
#include "music/events/SegmentEventKinds.h"
#include "platform/shell/MemoryFile.h"

#include <cstdlib>
#include <memory>
#include <string_view>

namespace {

std::string Written(CRynSong& song)
{
    CKepArchive archive(VrxGetArchiveSignature());
    song.WriteArchive(archive);
    CMemoryFile file;
    archive.Write(file);
    return file.Bytes();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string signature = VrxGetArchiveSignature();
    static const bool registered = (RegisterSegmentEventKinds(), true);
    (void)registered;
    static auto song = std::make_unique<CRynSong>(false, CSongSettings::ThisClass(), CStaffSettings::ThisClass());
    static const std::string empty = Written(*song);

    CMemoryFile file(std::string_view(reinterpret_cast<const char*>(data), size));
    CKepArchive archive(signature);
    if (archive.Read(file, 0) != 0)
        return 0;
    const int result = song->ReadArchive(archive, 0);
    if (result != 0 && result != kKepArchiveWrongType && result != kKepArchiveBadLayout)
        std::abort();
    if (result != 0 && Written(*song) != empty)
        std::abort(); // a refused file changed the song
    if (result == 0) {
        // What was read writes and reads again; then the song goes back to its empty state.
        const std::string once = Written(*song);
        CMemoryFile copy(once);
        CKepArchive again(signature);
        if (again.Read(copy, 0) != 0 || song->ReadArchive(again, 0) != 0 || Written(*song) != once)
            std::abort();
        song = std::make_unique<CRynSong>(false, CSongSettings::ThisClass(), CStaffSettings::ThisClass());
    }
    return 0;
}
