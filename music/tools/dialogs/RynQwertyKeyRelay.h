#pragma once
#include <QObject>

#include <cstdint>
#include <functional>
#include <map>

class CRynQwertyMap;
class QKeyEvent;

// Hands the key events of a dialog that records from the computer keyboard to its qwerty map
// and sends the notes the map gives. A held key is one note: the windowing system repeats it as
// release and press pairs, and not every pair comes marked as a repeat, so a release of a note
// key waits a moment; a press of the same key within it shows the key was held all along.
class CRynQwertyKeyRelay : public QObject {
public:
    using Sender = std::function<void(uint32_t message)>;

    CRynQwertyKeyRelay(CRynQwertyMap& map, Sender send, QObject* parent = nullptr);
    ~CRynQwertyKeyRelay() override;

    // True when the event belongs to the map and must not reach the dialog.
    bool Offer(const QKeyEvent& event, bool down);
    // Sends the note off of every release still waiting.
    void Flush();
    // Ends every note the keys still sound: the waiting releases, then the keys still held and
    // Shift's sustain (the owner calls it before it closes).
    void ReleaseAll();

    // How long a release waits for the press that would make it a repeat.
    static constexpr int kRepeatWindowMs = 40;
    // The most a repeat's press is stamped after its release.
    static constexpr unsigned long kSameInstantMs = 2;

private:
    void Release(uint32_t code);

    CRynQwertyMap& map_;
    Sender send_;
    struct Pending {
        uint64_t serial = 0;
        unsigned long time = 0; // the release's time stamp
    };
    std::map<uint32_t, Pending> pending_; // key code -> its waiting release
    uint64_t serial_ = 0;
};
