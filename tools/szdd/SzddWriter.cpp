/*
 * Compresses a byte string with a greedy LZSS search. Compress writes the header, then at each
 * position looks through hash chains of earlier positions for the longest repeat and hands
 * ItemWriter either a match or one literal. Each position passed is then added to the chains, so
 * later searches can find it.
 */
#include "tools/szdd/SzddWriter.h"

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

namespace {

constexpr size_t kWindow = 4096;
constexpr size_t kStart = 4096 - 16;
constexpr size_t kMinMatch = 3;
constexpr size_t kMaxMatch = 18;
// A match may reach back at most this far, so its source is never overwritten mid-copy.
constexpr size_t kMaxDistance = kWindow - kMaxMatch;
constexpr size_t kHashSize = 1 << 15;
constexpr int kChainDepth = 96;
constexpr size_t kNone = std::numeric_limits<size_t>::max();

// Reads three bytes, so callers must first check that kMinMatch bytes remain. Different triples
// may share a hash; the byte comparison in Compress sorts them out.
size_t Hash(const unsigned char* at)
{
    return ((static_cast<size_t>(at[0]) << 10) ^ (static_cast<size_t>(at[1]) << 5) ^ at[2]) & (kHashSize - 1);
}

// Collects up to eight items behind one control byte.
class ItemWriter {
public:
    explicit ItemWriter(std::string& out) : out_(out) {}
    void Literal(unsigned char byte)
    {
        Open();
        out_[flagAt_] = static_cast<char>(static_cast<unsigned char>(out_[flagAt_]) | (1u << count_));
        out_.push_back(static_cast<char>(byte));
        ++count_;
    }
    void Match(size_t windowPos, size_t length)
    {
        Open();
        out_.push_back(static_cast<char>(windowPos & 0xFF));
        // The high nibble holds bits 8 to 11 of the position, the low one the length less 3:
        // position 4080 (0xFF0) with length 18 gives the bytes F0 FF.
        out_.push_back(static_cast<char>(((windowPos >> 4) & 0xF0) | (length - kMinMatch)));
        ++count_;
    }

private:
    // Starts a new control byte only when an item is about to be written, so the output never ends
    // in a control byte without items. Its place is kept as an offset because growing the string
    // may move its storage.
    void Open()
    {
        if (count_ == 8 || flagAt_ == kNone) {
            flagAt_ = out_.size();
            out_.push_back('\0');
            count_ = 0;
        }
    }
    std::string& out_;
    size_t flagAt_ = kNone;
    unsigned count_ = 0;
};

} // namespace

bool SzddWriter::Compress(std::string_view data, std::string& packed)
{
    if (data.size() > std::numeric_limits<uint32_t>::max())
        return false;
    // This replaces the old contents of packed before data is read, so data must not be a view of
    // packed.
    packed.assign("SZDD\x88\xF0\x27\x33", 8);
    packed.push_back('A');
    packed.push_back('\0');
    const auto size = static_cast<uint32_t>(data.size());
    for (int shift = 0; shift < 32; shift += 8)
        packed.push_back(static_cast<char>((size >> shift) & 0xFF));

    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    const size_t length = data.size();
    // Chains only need to reach back one window, so their links live in a ring of that size.
    std::vector<size_t> head(kHashSize, kNone);
    std::vector<size_t> previous(kWindow, kNone);
    auto insert = [&](size_t at) {
        if (at + kMinMatch > length)
            return;
        const size_t h = Hash(bytes + at);
        previous[at % kWindow] = head[h];
        head[h] = at;
    };

    ItemWriter writer(packed);
    size_t at = 0;
    while (at < length) {
        size_t bestLength = 0;
        size_t bestFrom = 0;
        if (at + kMinMatch <= length) {
            const size_t limit = std::min(kMaxMatch, length - at);
            size_t candidate = head[Hash(bytes + at)];
            for (int depth = 0; candidate != kNone && depth < kChainDepth; ++depth) {
                // Chains run from newest to oldest, so once one candidate is too far back the rest
                // are too. Stopping here also keeps the ring lookup below valid, as a link is
                // overwritten only 4096 positions later.
                if (candidate >= at || at - candidate > kMaxDistance)
                    break;
                size_t run = 0;
                // The run may pass at and overlap itself: "aaaa" becomes one literal and a match
                // of length 3 at distance 1.
                while (run < limit && bytes[candidate + run] == bytes[at + run])
                    ++run;
                // Only a strictly longer run wins, so among equal lengths the nearest candidate is
                // kept.
                if (run > bestLength) {
                    bestLength = run;
                    bestFrom = candidate;
                    if (run == limit)
                        break;
                }
                candidate = previous[candidate % kWindow];
            }
        }
        if (bestLength >= kMinMatch) {
            // Data offsets become window positions by adding the start: offset 0 maps to 4080,
            // offset 20 to 4.
            writer.Match((bestFrom + kStart) % kWindow, bestLength);
            for (size_t i = 0; i < bestLength; ++i)
                insert(at + i);
            at += bestLength;
        } else {
            writer.Literal(bytes[at]);
            insert(at);
            ++at;
        }
    }
    return true;
}
