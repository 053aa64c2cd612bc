/*
 * Collects encoded MIDI records in one growing array of 32-bit words, to be read as a single
 * buffer, and carries a master volume and a reverb value that are stored without affecting the
 * encoding here.
 */
#include "framework/foundation/KepMidiBatch.h"

#include "common/VrxTraceScope.h"
#include "framework/foundation/KepMidiRecord.h"

namespace {
constexpr uint16_t kFileId = 1162;
} // namespace

CKepMidiBatch::CKepMidiBatch()
{
    CVrxTraceScope trace(kFileId, 1);
}

CKepMidiBatch::~CKepMidiBatch()
{
    CVrxTraceScope trace(kFileId, 2);
}

void CKepMidiBatch::SetMasterVolume(uint16_t volume)
{
    CVrxTraceScope trace(kFileId, 3);
    m_masterVolume = volume;
}

void CKepMidiBatch::SetReverb(uint16_t reverb)
{
    CVrxTraceScope trace(kFileId, 4);
    m_reverb = reverb;
}

uint16_t CKepMidiBatch::GetMasterVolume() const
{
    CVrxTraceScope trace(kFileId, 5);
    return m_masterVolume;
}

uint16_t CKepMidiBatch::GetReverb() const
{
    CVrxTraceScope trace(kFileId, 6);
    return m_reverb;
}

bool CKepMidiBatch::Add(const CKepEventKernel* record)
{
    CVrxTraceScope trace(kFileId, 7);
    return KepEncodeMidiRecord(record, m_words);
}

const uint32_t* CKepMidiBatch::GetBuffer() const
{
    CVrxTraceScope trace(kFileId, 8);
    // The pointer refers to the batch's own storage, so fetch it again after Add or Reset.
    return m_words.empty() ? nullptr : m_words.data();
}

uint32_t CKepMidiBatch::GetBufferSize() const
{
    CVrxTraceScope trace(kFileId, 9);
    // Counted in bytes, not words: three words give 12.
    return uint32_t(m_words.size() * 4);
}

void CKepMidiBatch::Reset()
{
    CVrxTraceScope trace(kFileId, 10);
    // Swapping with an empty vector gives the memory back, which clear() would keep. Volume and
    // reverb are left as they are.
    std::vector<uint32_t>().swap(m_words);
}
