// Test programs live elsewhere in the build tree than the network module the program finds
// beside itself.
#include "platform/net/KepNetModule.h"

namespace {

const bool g_netModuleSet = (KepSetNetModulePath(KES_NET_MODULE), true);

} // namespace
