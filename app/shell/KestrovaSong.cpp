#include "app/shell/KestrovaSong.h"

#include "app/product/SongSettings.h"
#include "app/product/StaffSettings.h"
#include "music/song/RynSectionRefex.h"
#include "framework/document/KepDocHost.h"
#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"
#include "platform/resources/KepResources.h"

namespace {
constexpr uint16_t kFileId = 9218;
}  // namespace

namespace {
constexpr int kSongTypeString = 10309;
constexpr int kAllFilesString = 6251;
constexpr int kSongsFolder = 201;
constexpr int kStylesFolder = 202;
constexpr int kMsgOfferPackage = 26634;
constexpr int kCmdPackageSong = 59778;
} // namespace

CKestrovaSong::CKestrovaSong(bool interactive)
    : CRynSong(interactive, CSongSettings::ThisClass(), CStaffSettings::ThisClass(), CRynSectionRefex::ThisClass())
{
}

std::vector<KepFileFilter> CKestrovaSong::GetFileFilter(int& folderId, std::string& typeName, bool open) const
{
    CVrxTraceScope trace(kFileId, 1);
    std::vector<KepFileFilter> filters = CRynSong::GetFileFilter(folderId, typeName, open);
    for (KepFileFilter& filter : filters)
        filter.folderId = filter.stringId == kSongTypeString ? kSongsFolder : kStylesFolder;
    if (open) {
        filters.push_back({kAllFilesString, 0});
    } else if (IsProtected()) {
        // A protected song stays what it is: Save As cannot make a style of it, nor a song of a style.
        const int own = IsStyle() ? kStylesFolder : kSongsFolder;
        std::erase_if(filters, [own](const KepFileFilter& filter) { return filter.folderId != own; });
    }
    folderId = IsStyle() ? kStylesFolder : kSongsFolder;
    // The dialogs are those of the Open Song and Save Song As commands: "Song" whatever is open,
    // the type the song filter names.
    std::vector<std::string> fields;
    VrxSplitText(fields, KepLoadString(kSongTypeString), "|");
    typeName = fields.size() > 1 ? fields[1] : std::string();
    return filters;
}

bool CKestrovaSong::AcceptsSectionCount(int count) const
{
    CVrxTraceScope trace(kFileId, 2);
    return count < 2;
}

bool CKestrovaSong::ShowProtection()
{
    CVrxTraceScope trace(kFileId, 3);
    if (IsProtected())
        return CRynSong::ShowProtection();
    std::string typeName;
    std::string extension;
    GetTypeNames(typeName, extension);
    if (Message(kMsgOfferPackage, {typeName}, kKepMbYesNo | kKepMbIconQuestion) == kKepIdYes) {
        if (CKepDocHost* host = KepGetDocHost())
            host->SendAppCommand(kCmdPackageSong, true);
    }
    return false;
}
