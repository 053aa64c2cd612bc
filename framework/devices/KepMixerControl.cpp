/*
 * Finds one control on a mixer line and keeps its values in a buffer between the mixer and the
 * caller. Both open calls end in OpenLine, which picks the line and the control and sizes the
 * buffer; a buffer with entries is what marks the control as open. Read fills the buffer from the
 * mixer, the setters change the buffer alone, and Write sends all of it back. A caller that
 * changes one entry therefore reads first, or the others go out as they stand in the buffer, 0
 * after opening.
 */
#include "framework/devices/KepMixerControl.h"

#include "common/VrxTraceScope.h"
#include "framework/devices/KepDeviceStrings.h"


namespace {

constexpr uint16_t kFileId = 1165;

} // namespace

CKepMixerControl::CKepMixerControl()
{
    CVrxTraceScope trace(kFileId, 1);
}

CKepMixerControl::~CKepMixerControl()
{
    CVrxTraceScope trace(kFileId, 2);
}

bool CKepMixerControl::Open(AudioMixer* mixer, uint32_t destinationType, uint32_t sourceType, uint32_t controlType)
{
    CVrxTraceScope trace(kFileId, 3);
    // A null type together with a null name selects the destination line itself.
    return OpenLine(mixer, destinationType, sourceType == kDestinationItself ? nullptr : &sourceType, nullptr,
                    controlType);
}

bool CKepMixerControl::OpenByName(AudioMixer* mixer, uint32_t destinationType, const std::string& sourceName,
                                  uint32_t controlType)
{
    CVrxTraceScope trace(kFileId, 4);
    return OpenLine(mixer, destinationType, nullptr, &sourceName, controlType);
}

bool CKepMixerControl::OpenLine(AudioMixer* mixer, uint32_t destinationType, const uint32_t* sourceType,
                                const std::string* sourceName, uint32_t controlType)
{
    CVrxTraceScope trace(kFileId, 5);
    if (!mixer) {
        AssertFail(1);
        return false;
    }
    m_mixer = mixer;
    // Emptied before the search, so that each failing return below leaves the control closed even
    // if it was open before.
    m_values.clear();
    m_channelCount = m_itemCount = 0;
    // This local vector holds the lines the pointers below refer to, which is why the control
    // found is copied into m_control.
    const std::vector<AudioMixerLine> destinations = mixer->Destinations();
    const AudioMixerLine* line = nullptr;
    for (const AudioMixerLine& destination : destinations) {
        if (destination.componentType == destinationType) {
            line = &destination;
            break;
        }
    }
    if (!line)
        return false;
    if (sourceType || sourceName) {
        const AudioMixerLine* source = nullptr;
        for (const AudioMixerLine& candidate : line->sources) {
            // The first match wins, and a type, when given, decides instead of the name.
            if (sourceType ? candidate.componentType == *sourceType : candidate.name == *sourceName) {
                source = &candidate;
                break;
            }
        }
        if (!source)
            return false;
        line = source;
    }
    const AudioMixerControl* control = nullptr;
    for (const AudioMixerControl& candidate : line->controls) {
        if (candidate.type == controlType) {
            control = &candidate;
            break;
        }
    }
    if (!control)
        return false;
    m_control = *control;
    m_channelCount = control->uniform ? 1 : line->channels;
    m_itemCount = control->items;
    // A control with items has one value per item, others one per channel: 4 items give 4 values,
    // a stereo fader 2, a uniform one 1.
    const uint32_t valueCount = m_itemCount > 0 ? m_itemCount : m_channelCount;
    // Only boolean, signed, unsigned, decibel and percent values are read and written.
    if (control->units == AudioMixerControl::Custom)
        return false;
    m_values.assign(valueCount, 0);
    return valueCount > 0;
}

bool CKepMixerControl::IsOpen() const
{
    CVrxTraceScope trace(kFileId, 6);
    return m_mixer && !m_values.empty();
}

// Lets -1 through because SetValue uses it for all entries; callers that just need an open control
// pass 0.
bool CKepMixerControl::CheckOpen(int index) const
{
    CVrxTraceScope trace(kFileId, 15);
    if (!IsOpen() || index < -1 || index >= int(m_values.size())) {
        AssertFail(2);
        return false;
    }
    return true;
}

bool CKepMixerControl::Read()
{
    CVrxTraceScope trace(kFileId, 7);
    if (!CheckOpen(0))
        return false;
    std::vector<int32_t> values;
    if (!m_mixer->Read(m_control.id, values))
        return false;
    // When the mixer answers with fewer values, the last is repeated: a single 40 fills two
    // channels with 40 and 40. No values give zeros, and surplus ones are dropped.
    for (size_t i = 0; i < m_values.size(); ++i)
        m_values[i] = i < values.size() ? values[i] : (values.empty() ? 0 : values.back());
    return true;
}

bool CKepMixerControl::Write()
{
    CVrxTraceScope trace(kFileId, 8);
    if (!CheckOpen(0))
        return false;
    return m_mixer->Write(m_control.id, m_values);
}

int32_t CKepMixerControl::GetValue(int index) const
{
    CVrxTraceScope trace(kFileId, 9);
    // CheckOpen would accept -1, which cannot index the vector, so negatives are turned away
    // first.
    if (index < 0) {
        AssertFail(2);
        return 0;
    }
    if (!CheckOpen(index))
        return 0;
    return m_values[size_t(index)];
}

bool CKepMixerControl::GetSwitch(int index) const
{
    CVrxTraceScope trace(kFileId, 10);
    return GetValue(index) != 0;
}

void CKepMixerControl::SetValue(int32_t value, int index)
{
    CVrxTraceScope trace(kFileId, 11);
    if (!CheckOpen(index))
        return;
    if (index < 0)
        m_values.assign(m_values.size(), value);
    else
        m_values[size_t(index)] = value;
}

void CKepMixerControl::SetSwitch(bool value, int index)
{
    CVrxTraceScope trace(kFileId, 12);
    SetValue(value ? 1 : 0, index);
}

void CKepMixerControl::SelectItem(int item)
{
    CVrxTraceScope trace(kFileId, 13);
    if (!CheckOpen(0) || m_itemCount == 0 || item < 0 || uint32_t(item) >= m_itemCount) {
        AssertFail(3);
        return;
    }
    // With items present the buffer has one entry per item, so exactly one becomes 1 and an
    // earlier choice is cleared.
    for (size_t i = 0; i < m_values.size(); ++i)
        m_values[i] = int(i) == item ? 1 : 0;
}

int CKepMixerControl::GetItemCount() const
{
    CVrxTraceScope trace(kFileId, 16);
    return int(m_itemCount);
}

int CKepMixerControl::GetValueCount() const
{
    CVrxTraceScope trace(kFileId, 17);
    return int(m_values.size());
}

void CKepMixerControl::GetItemNames(std::vector<std::string>& names) const
{
    CVrxTraceScope trace(kFileId, 14);
    names.clear();
    if (m_control.itemNames.size() == m_itemCount) {
        names = m_control.itemNames;
        return;
    }
    const char* format = KepDeviceString(kKepStrMixerLine);
    const std::string pattern = format ? format : "Line %d";
    for (uint32_t i = 0; i < m_itemCount; ++i) {
        // The number replaces the one field of the pattern.
        std::string name = pattern;
        const size_t field = name.find("%d");
        if (field != std::string::npos)
            name.replace(field, 2, std::to_string(i));
        names.push_back(std::move(name));
    }
}
