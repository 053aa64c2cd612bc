#include "app/shell/KestrovaSong.h"

#include "app/product/SongSettings.h"
#include "app/product/StaffSettings.h"

CKestrovaSong::CKestrovaSong(bool interactive)
    : CRynSong(interactive, CSongSettings::ThisClass(), CStaffSettings::ThisClass())
{
}
