#include "app/shell/KestrovaInstall.h"

#include "common/VrxProduct.h"
#include "common/VrxRegistry.h"

#include <filesystem>
#include <system_error>

bool KesWriteInstallValues(const std::string& prefix, const std::string& stamp)
{
    std::error_code error;
    const std::filesystem::path root = std::filesystem::absolute(prefix, error);
    if (error)
        return false;
    RegSetStoreFile(RegRoot::LocalMachine, (root / "etc" / "kestrova" / "install-registry.ini").string());
    const std::string product = VrxGetProductName(VrxGetProductCode(), false);
    std::string path;
    if (!VrxBuildSoftwareKeyPath(path, 260, VrxGetMakerKeyName().c_str(), product.c_str()) || !VrxCreateOpenMachineKey(path))
        return false;
    const auto key = VrxOpenInstallKey(product, true);
    return key && key->SetString("AppFolder", root.string()) && key->SetString("Regstamp", stamp)
        && key->SetString("Filestamp", stamp);
}
