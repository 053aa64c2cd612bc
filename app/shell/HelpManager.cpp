/*
 * Maps dialogs, zones and help commands to help topic numbers through constant tables, and opens
 * the Video Tours page in the shell. Each lookup tries the program's own table first and hands
 * whatever it does not find to the base class, so a row here overrides the music layer's answer
 * for the same key. The object adds no state of its own; the tables are searched linearly and need
 * no sorting, though the first matching row wins.
 */
#include "app/shell/HelpManager.h"

#include "common/VrxProduct.h"
#include "common/VrxRegistry.h"
#include "common/VrxTraceScope.h"
#include "platform/ui/VrxShellUi.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <iterator>

namespace {

constexpr uint16_t kFileId = 9264;

// Dialogs and pages whose topic does not depend on the help context (first == second), or
// depends only on whether it is 0: the first topic for 0, the second for any other.
struct DialogTopic {
    uint32_t dialogId;
    // Used when the help context is 0.
    uint32_t zeroTopic;
    // Used for every context other than 0; equal to zeroTopic where the context makes no
    // difference.
    uint32_t otherTopic;
};

// With {8449, 2025, 2024}, context 0 opens topic 2025 and context 3 opens 2024. A dialog listed
// here never reaches kContextTopics, so it belongs in one table only.
constexpr DialogTopic kDialogTopics[] = {
    {4352, 1001, 1001}, {4354, 1005, 1005}, {4355, 1006, 1006}, {4356, 1007, 1007}, {4357, 1004, 1004},
    {4361, 1009, 1009}, {4362, 1003, 1003}, {4367, 1010, 1010}, {4370, 1008, 1008}, {4371, 2005, 2005},
    {8449, 2025, 2024}, {8450, 2018, 2019}, {8451, 2026, 2027}, {8452, 2096, 2096}, {8453, 2079, 2079},
    {8454, 2034, 2034}, {8455, 2081, 2080}, {8456, 2087, 2087}, {8457, 2057, 2057}, {8458, 2058, 2058},
    {8459, 2064, 2064}, {8460, 2082, 2082}, {8461, 2048, 2048}, {8462, 2085, 2084}, {8463, 2045, 2044},
    {8464, 2091, 2091}, {8465, 2053, 2053}, {8466, 2069, 2069}, {8467, 2033, 2033}, {8468, 2061, 2061},
    {8469, 2083, 2083}, {8472, 2094, 2094}, {8473, 2029, 2029}, {8474, 2015, 2015}, {8475, 2032, 2032},
    {8476, 2063, 2063}, {8477, 2043, 2042}, {8478, 2035, 2035}, {8479, 2068, 2067}, {8480, 2031, 2031},
    {8481, 2060, 2059}, {8482, 2089, 2089}, {8483, 2052, 2052}, {8484, 2030, 2030}, {8485, 2086, 2086},
    {8486, 2077, 2076}, {8487, 2075, 2075}, {8488, 2066, 2066}, {8489, 2054, 2054}, {8490, 2078, 2078},
    {8491, 2049, 2049}, {8492, 2071, 2071}, {8493, 2088, 2088}, {8494, 2051, 2051}, {8495, 2036, 2036},
    {8496, 2047, 2046}, {8497, 2095, 2095}, {8498, 2093, 2093}, {8500, 2090, 2090}, {8501, 2092, 2092},
    {8502, 2062, 2062}, {8503, 2006, 2006}, {8504, 2012, 2012}, {8505, 2013, 2013}, {8506, 2010, 2010},
    {8507, 2009, 2009}, {8508, 2007, 2007}, {8509, 2008, 2008}, {8510, 2011, 2011}, {8511, 2040, 2040},
    {8514, 2037, 2038}, {8516, 2028, 2028}, {8517, 2070, 2070}, {8519, 2016, 2016}, {8520, 2039, 2039},
    {8521, 2056, 2056}, {8522, 2098, 2099}, {8524, 2097, 2097}, {8525, 2014, 2014}, {8526, 2065, 2065},
    {8527, 2101, 2101}, {8528, 2017, 2017}, {8530, 2041, 2041}, {8531, 2055, 2055}, {8532, 2100, 2100},
    {8533, 2102, 2102}, {8534, 2106, 2106}, {8537, 2104, 2104}, {8538, 2103, 2103}, {8539, 2105, 2105},
    {8540, 2050, 2050},
    {24832, 4002, 4002}, {24833, 4001, 4001},
};

// Dialogs and pages with one topic per help context; other contexts have none.
struct ContextTopic {
    uint32_t dialogId;
    // Must equal the caller's context exactly; unlike in DialogTopic, 0 is an ordinary value here.
    uint16_t helpId;
    uint32_t topic;
};

constexpr ContextTopic kContextTopics[] = {
    // The zone options page, by zone key.
    {4363, 101, 1002}, {4363, 201, 2001}, {4363, 202, 2002}, {4363, 203, 2003}, {4363, 204, 2004},
    // The text log, by kind of log.
    {4364, 1, 1011}, {4364, 2, 1012}, {4364, 3, 1013}, {4364, 4, 1014},
    // The chord and scale type pages.
    {8448, 0, 2021}, {8448, 1, 2020}, {8448, 2, 2023}, {8448, 3, 2022},
    // The options of a kind of segment.
    {8470, 1, 2072}, {8470, 2, 2073}, {8470, 3, 2074},
};

// Pairs of zone key and topic. The array size is written out, so a new zone needs it raised; a
// size too large would add {0, 0} pairs.
constexpr std::array<std::pair<uint16_t, uint32_t>, 6> kZoneTopics{
    {{0, 299}, {101, 201}, {201, 202}, {202, 203}, {203, 204}, {204, 205}}};

constexpr uint32_t kReferenceTopic = 102;
constexpr uint32_t kWelcomeTopic = 101;

} // namespace

CHelpManager::CHelpManager(std::string_view baseName)
    : CRynHelpManager(baseName)
{
}

// Builds the page name from the product code, read as four characters from the highest byte down.
// A code of 0x41422031 holds "AB 1"; the space is dropped and the address ends in
// "/video_AB1.aspx".
std::string CHelpManager::GetVideoToursAddress()
{
    CVrxTraceScope trace(kFileId, 3);
    const uint32_t code = VrxGetProductCode();
    std::string word;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((code >> shift) & 0xFF);
        // The cast to unsigned char is needed because isalnum is undefined for negative values,
        // which a plain char above 0x7F may have.
        if (std::isalnum(static_cast<unsigned char>(c)) != 0)
            word += c;
    }
    return VrxGetWebBase(false) + "/video_" + word + ".aspx";
}

bool CHelpManager::OnHelpCommand(int id)
{
    CVrxTraceScope trace(kFileId, 1);
    // The video tours command is finished here and never reaches the base class; other commands go
    // on to it.
    if (id == kKepHelpCmdVideoTours) {
        VrxShellOpen(GetVideoToursAddress(), true);
        return true;
    }
    return CRynHelpManager::OnHelpCommand(id);
}

uint32_t CHelpManager::GetDialogTopic(uint32_t dialogId, uint16_t helpId)
{
    CVrxTraceScope trace(kFileId, 2);
    const auto fixed = std::find_if(std::begin(kDialogTopics), std::end(kDialogTopics),
        [dialogId](const DialogTopic& row) { return row.dialogId == dialogId; });
    // A row found here settles the topic for every context, so the second table is not searched.
    if (fixed != std::end(kDialogTopics))
        return helpId == 0 ? fixed->zeroTopic : fixed->otherTopic;
    const auto byContext = std::find_if(std::begin(kContextTopics), std::end(kContextTopics),
        [dialogId, helpId](const ContextTopic& row) { return row.dialogId == dialogId && row.helpId == helpId; });
    if (byContext != std::end(kContextTopics))
        return byContext->topic;
    // Reached also for a listed dialog with an unlisted context, such as 8470 with context 4.
    return CRynHelpManager::GetDialogTopic(dialogId, helpId);
}

uint32_t CHelpManager::GetZoneTopic(uint16_t zone)
{
    CVrxTraceScope trace(kFileId, 4);
    for (const auto& [key, topic] : kZoneTopics) {
        if (key == zone)
            return topic;
    }
    // Key 0 has its own row above, so it does not fall through to the base class.
    return CRynHelpManager::GetZoneTopic(zone);
}

bool CHelpManager::GetHelpFileCommand(uint32_t& command, uint64_t& data, int id)
{
    CVrxTraceScope trace(kFileId, 5);
    if (id == kKepHelpCmdReference || id == kKepHelpCmdWelcome) {
        // Both commands become the same topic command and differ only in the topic number passed
        // as data. For other ids the outputs are left to the base class.
        command = kKepHelpTopic;
        data = id == kKepHelpCmdReference ? kReferenceTopic : kWelcomeTopic;
        return true;
    }
    return CRynHelpManager::GetHelpFileCommand(command, data, id);
}

std::string CHelpManager::GetWindowName()
{
    CVrxTraceScope trace(kFileId, 6);
    return "Main";
}
