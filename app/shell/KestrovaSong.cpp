#include "app/shell/KestrovaSong.h"

#include "app/product/SongSettings.h"
#include "app/product/StaffSettings.h"

namespace {
constexpr int kSongTypeString = 10309;
constexpr int kAllFilesString = 6251;
constexpr int kSongsFolder = 201;
constexpr int kStylesFolder = 202;
}

CKestrovaSong::CKestrovaSong(bool interactive)
    : CRynSong(interactive, CSongSettings::ThisClass(), CStaffSettings::ThisClass())
{
}

std::vector<KepFileFilter> CKestrovaSong::GetFileFilter(int& folderId, std::string& typeName, bool open) const
{
    std::vector<KepFileFilter> filters = CRynSong::GetFileFilter(folderId, typeName, open);
    for (KepFileFilter& filter : filters)
        filter.folderId = filter.stringId == kSongTypeString ? kSongsFolder : kStylesFolder;
    filters.push_back({kAllFilesString, 0});
    folderId = IsStyle() ? kStylesFolder : kSongsFolder;
    return filters;
}
