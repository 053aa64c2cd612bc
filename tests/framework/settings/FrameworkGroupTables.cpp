/*
 * Gives the settings classes the ordered item lists and labels that the tests depend on. Each list
 * is an array of ids with its length taken from the array, and labels come as one string split by
 * "|", matched to the ids by position. An id added to a labelled list therefore needs its label,
 * and its mask where there is one, at the same place.
 */
#include "FrameworkGroupTables.h"

#include "framework/settings/KepDisplaySettings.h"
#include "framework/settings/KepFormatSettings.h"
#include "framework/settings/KepGeneralSettings.h"
#include "framework/settings/KepHiddenSettings.h"
#include "framework/settings/KepLayoutSettings.h"
#include "framework/settings/KepPageSettings.h"

#include <iterator>

void RegisterFrameworkGroupTables()
{
    // A static initialiser runs once per process, so every fixture may call this function without
    // registering the lists again.
    static const bool done = [] {
        // Constructing each class once registers its own definitions first.
        CKepGeneralSettings general;
        CKepHiddenSettings hidden;
        CKepDisplaySettings display;
        CKepLayoutSettings layout;
        CKepFormatSettings format;

        // The sequence carries meaning of its own: 105 stands before 104 and 103 near the end, so
        // sorting the ids would change the registered order. The arrays are static, so their
        // addresses stay valid after the call.
        static constexpr uint16_t kGeneral[] = { 101, 102, 105, 104, 106, 107, 108, 109, 103, 110 };
        CKepGeneralSettings::RegisterItemOrder(int(std::size(kGeneral)), kGeneral);
        static constexpr uint16_t kHidden[] = { 101, 102, 103, 107, 108, 109, 110, 111, 0 };
        CKepHiddenSettings::RegisterItemOrder(int(std::size(kHidden)), kHidden);
        static constexpr uint16_t kDisplay[] = { 101, 102, 103, 104, 105, 106, 107, 108 };
        // The second string also needs eight fields for the eight ids; an element without a short
        // label keeps its place as an empty field between two bars.
        CKepDisplaySettings::RegisterElementOrder(int(std::size(kDisplay)), kDisplay,
            "Highlight Text|Tutorials Background|Tutorials Text|Topic Background|Topic Text|Topic Title|Topic Inset|Cover "
            "Background",
            "Text||Text||Text|Title|Inset|");
        static constexpr uint16_t kLayout[] = { 10100, 10101, 10102 };
        CKepLayoutSettings::RegisterItemOrder(int(std::size(kLayout)), kLayout, "Topic List|Topic Page Width|Tutorials Bar");
        static constexpr uint16_t kFormat[] = { 101, 102, 103, 104, 105, 106, 107, 108 };
        static constexpr uint32_t kMasks[] = { 0x71, 1, 1, 1, 1, 1, 1, 1 };
        CKepFormatSettings::RegisterElementOrder(int(std::size(kFormat)), kFormat, kMasks,
            "Footer Text|Topic Title|Topic Text|Topic Inset|Banner Lines|Banner Text|Contents Lines|Contents Text",
            "Footer|Title|Text|Inset||Banner||...12");
        // Ids, masks and labels run in parallel: the second id, 201, goes with mask 0x70 and
        // "Credits".
        static constexpr uint16_t kFooters[] = { 101, 201, 202, 102, 103, 104 };
        static constexpr uint32_t kFooterMasks[] = { 0x71, 0x70, 0x70, 0x71, 0x70, 0x70 };
        CKepPageSettings::RegisterFooterItems(
            int(std::size(kFooters)), kFooters, kFooterMasks, "Title|Credits|Copyright|Page Numbers|Date|Date,Time");
        return true;
    }();
    (void)done;
}
