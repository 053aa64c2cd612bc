#pragma once
#include "framework/settings/KepSettings.h"

// What the tutorials report prints (group 151): the current topic, the current tutorial
// or all tutorials, and the page breaks between topics and between tutorials.
class CKepTopicSettings : public CKepSettings {
    KEP_SETTINGS_CLASS(CKepTopicSettings)
public:
    void ResetDefaults() override;
    void WriteToMap(KepStringMap& map) const override;
    bool ReadFromMap(const KepStringMap& map) override;
    void CopyFrom(const CKepSettings& other, bool copyVariant) override;

    uint16_t scope = 0;
    uint16_t topicBreak = 0;
    uint16_t tutorialBreak = 1;
};
