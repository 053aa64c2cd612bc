/*
 * Records an installation in a machine registry kept as a file below the installation folder, and
 * reads the command line that supplies its values. The parser fills in the folder, MIDI names and
 * level, which correspond to parameters of the writer; the stamp comes from elsewhere.
 */
#include "app/shell/KestrovaInstall.h"

#include "common/VrxProduct.h"
#include "common/VrxRegistry.h"
#include "common/VrxTraceScope.h"

#include <filesystem>
#include <system_error>

namespace {
constexpr uint16_t kFileId = 9216;
}  // namespace

bool KesWriteInstallValues(const std::string& prefix, const std::string& stamp, const std::string& midiOut,
    const std::string& midiIn, int level)
{
    CVrxTraceScope trace(kFileId, 1);
    std::error_code error;
    const std::filesystem::path root = std::filesystem::absolute(prefix, error);
    if (error)
        return false;
    // Must come before the key is created, so that it lands in this file: a prefix of /opt/k gives
    // /opt/k/etc/kestrova/install-registry.ini. The setting is not put back on return.
    RegSetStoreFile(RegRoot::LocalMachine, (root / "etc" / "kestrova" / "install-registry.ini").string());
    const std::string product = VrxGetProductName(VrxGetProductCode(), false);
    std::string path;
    if (!VrxBuildSoftwareKeyPath(path, 260, VrxGetMakerKeyName().c_str(), product.c_str()) || !VrxCreateOpenMachineKey(path))
        return false;
    const auto key = VrxOpenInstallKey(product, true);
    // Writing stops at the first failure, and values already stored stay.
    if (!key || !key->SetString("AppFolder", root.string()) || !key->SetString("Regstamp", stamp)
        || !key->SetString("Filestamp", stamp))
        return false;
    // A level outside 1 to 3 is skipped and counts as success, as do empty MIDI names below.
    const bool levelStored = level < 1 || level > 3 || key->SetString("Level", std::to_string(level));
    return levelStored && (midiOut.empty() || key->SetString("MidiOut", midiOut))
        && (midiIn.empty() || key->SetString("MidiIn", midiIn));
}

bool KesParseRegisterArgs(const std::vector<std::string>& args, KesRegisterArgs& parsed, std::string& error)
{
    CVrxTraceScope trace(kFileId, 2);
    parsed = {};
    bool havePrefix = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--midi-out" || args[i] == "--midi-in") {
            const bool out = args[i] == "--midi-out";
            // The name is taken whatever it begins with, so it may start with a dash.
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                error = args[i] + (out ? " needs the name of a MIDI output" : " needs the name of a MIDI input");
                return false;
            }
            (out ? parsed.midiOut : parsed.midiIn) = args[++i];
        } else if (args[i] == "--level") {
            // A missing value becomes an empty string and fails the same test as a wrong one.
            const std::string value = i + 1 < args.size() ? args[++i] : std::string();
            if (value != "1" && value != "2" && value != "3") {
                error = "--level needs the playing level: 1 Beginner, 2 Intermediate or 3 Advanced";
                return false;
            }
            parsed.level = value[0] - '0';
        } else if (!havePrefix && !args[i].empty() && args[i].front() != '-') {
            // Options may stand before or after the folder; a second folder or an empty argument
            // is an error.
            parsed.prefix = args[i];
            havePrefix = true;
        } else {
            error = "unexpected argument: " + args[i];
            return false;
        }
    }
    if (!havePrefix) {
        error = "the installation folder is missing";
        return false;
    }
    return true;
}
