#include "app/product/LayoutSettings.h"

#include "common/VrxTraceScope.h"
#include <iterator>

namespace {
constexpr uint16_t kFileId = 9207;

constexpr uint16_t kOrder[] = { 20100, 20101, 20102, 20103, 20200, 20201, 20202, 20203, 20204, 20205, 20300, 20301, 20400,
    10100, 10101, 10102 };
constexpr char kNames[] = "Transport Bar|Mixer Panel|Mixer Width|Track Controls|Transport Bar|Song Placement|Song Height|"
                          "Segment Bar|Panel Placement|Panel Width|Transport Bar|Staff Bar|Network Bar|Topic List|"
                          "Topic Page Width|Tutorials Bar";
} // namespace

CLayoutSettings::CLayoutSettings()
{
    CVrxTraceScope trace(kFileId, 1);
    if (GetItemCount() == 0)
        RegisterItemOrder(int(std::size(kOrder)), kOrder, kNames);
}
