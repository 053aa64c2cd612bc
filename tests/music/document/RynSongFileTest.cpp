#include "music/document/RynSong.h"

#include "app/product/SongSettings.h"
#include "app/product/StaffSettings.h"
#include "framework/foundation/KepArchive.h"
#include "music/basics/RynLoadProblem.h"
#include "music/document/RynCreditSettings.h"
#include "music/document/RynSectionArray.h"
#include "music/song/RynSongSettings.h"
#include "platform/shell/MemoryFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

std::unique_ptr<CRynSong> NewSong()
{
    return std::make_unique<CRynSong>(false, CSongSettings::ThisClass(), CStaffSettings::ThisClass());
}

std::string Written(CRynSong& song, uint32_t encrypt = 0)
{
    CKepArchive archive("Vorlane Archive");
    song.WriteArchive(archive);
    if (encrypt)
        archive.SetHeader(archive.GetType(), 0, archive.GetVersion(), archive.GetCreator(), archive.GetAuthor(), 1);
    CMemoryFile file;
    EXPECT_TRUE(archive.Write(file));
    return file.Bytes();
}

int ReadInto(CRynSong& song, const std::string& bytes)
{
    CMemoryFile file(bytes);
    CKepArchive archive("Vorlane Archive");
    const int result = archive.Read(file, 0);
    return result != 0 ? result : song.ReadArchive(archive, 0);
}

TEST(SongFileTest, NewSongWritesAndReadsBackTheSameBytes)
{
    auto song = NewSong();
    song->GetCredits().SetTitle("Blue Moon");
    song->GetCredits().SetCreditText(kRynCreditMusic, "Ann");
    const std::string first = Written(*song);
    auto again = NewSong();
    ASSERT_EQ(ReadInto(*again, first), 0) << RynGetLoadProblem().code;
    EXPECT_EQ(Written(*again), first);
    EXPECT_EQ(again->GetCredits().GetTitle(), "Blue Moon");
    EXPECT_EQ(again->GetSections().GetCount(), song->GetSections().GetCount());
}

} // namespace
