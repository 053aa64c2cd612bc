/*
 * Keeps three small numeric choices for a report and exchanges them with a map of texts. A read
 * starts from the defaults and stops at the first unusable value, so after false the group may be
 * partly read.
 */
#include "framework/settings/KepTopicSettings.h"

#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"

namespace {
constexpr uint16_t kFileId = 1103;
}

void CKepTopicSettings::ResetDefaults()
{
    CVrxTraceScope trace(kFileId, 4);
    scope = 0;
    topicBreak = 0;
    tutorialBreak = 1;
}

void CKepTopicSettings::WriteToMap(KepStringMap& map) const
{
    CVrxTraceScope trace(kFileId, 1);
    map.clear();
    map["Scope"] = VrxWordToText(scope);
    map["TopicBreak"] = VrxWordToText(topicBreak);
    map["TutorialBreak"] = VrxWordToText(tutorialBreak);
}

bool CKepTopicSettings::ReadFromMap(const KepStringMap& map)
{
    CVrxTraceScope trace(kFileId, 2);
    ResetDefaults();
    // Each key is paired with the member it fills. An unusable "TutorialBreak" leaves scope as
    // read and topicBreak at its default.
    for (auto [key, value] : { std::pair<const char*, uint16_t*> { "Scope", &scope }, { "TutorialBreak", &tutorialBreak },
             { "TopicBreak", &topicBreak } }) {
        const auto found = map.find(key);
        if (found != map.end() && !VrxTextToWord(*value, found->second, 0, 2))
            return false;
    }
    return true;
}

void CKepTopicSettings::CopyFrom(const CKepSettings& other, bool copyVariant)
{
    CVrxTraceScope trace(kFileId, 3);
    // Cast before the base copy, so an object of another class changes nothing here.
    const auto* source = dynamic_cast<const CKepTopicSettings*>(&other);
    if (source == nullptr) {
        AssertFail(1692);
        return;
    }
    CKepSettings::CopyFrom(other, copyVariant);
    scope = source->scope;
    topicBreak = source->topicBreak;
    tutorialBreak = source->tutorialBreak;
}
