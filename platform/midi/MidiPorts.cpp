/*
 * Lists ALSA sequencer ports and opens connections to them. Each listing or open connection has a
 * sequencer client of its own, made by OpenSequencer. An output turns raw bytes into sequencer
 * events and sends them to its subscriber within the call. An input runs a thread that waits on
 * the sequencer, turns events back into bytes and hands them to the handler until the object is
 * destroyed. Opening connects the port before the object is built, so an existing object owns a
 * handle that was connected.
 */
#include "platform/midi/MidiPorts.h"

#include "platform/midi/MidiOutput.h"

#include <alsa/asoundlib.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <thread>

namespace {

// The library prints to stderr when a machine has no sequencer; that is an expected state.
void QuietAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

snd_seq_t* OpenSequencer(int mode)
{
    // The static initialiser installs the handler once, even with several threads, and before the
    // first open can print anything.
    static const bool quiet = [] {
        snd_lib_error_set_handler(QuietAlsaErrors);
        return true;
    }();
    (void)quiet;
    snd_seq_t* seq = nullptr;
    if (snd_seq_open(&seq, "default", mode, 0) < 0)
        return nullptr;
    snd_seq_set_client_name(seq, "Kestrova");
    return seq;
}

// Returns the ports that have all the wanted capability bits, using a temporary client that is
// closed again before returning.
std::vector<MidiPortInfo> ListPorts(unsigned wanted)
{
    std::vector<MidiPortInfo> ports;
    snd_seq_t* seq = OpenSequencer(SND_SEQ_OPEN_DUPLEX);
    if (!seq)
        return ports;
    const int self = snd_seq_client_id(seq);
    snd_seq_client_info_t* client;
    snd_seq_port_info_t* port;
    snd_seq_client_info_alloca(&client);
    snd_seq_port_info_alloca(&port);
    // Minus one makes the query start at the first client; the port search below is reset the same
    // way for each client.
    snd_seq_client_info_set_client(client, -1);
    while (snd_seq_query_next_client(seq, client) >= 0) {
        const int id = snd_seq_client_info_get_client(client);
        // The client opened for this listing would otherwise show up in it, and the system client
        // carries timer and announcement ports rather than instruments.
        if (id == self || id == SND_SEQ_CLIENT_SYSTEM)
            continue;
        snd_seq_port_info_set_client(port, id);
        snd_seq_port_info_set_port(port, -1);
        while (snd_seq_query_next_port(seq, port) >= 0) {
            const unsigned caps = snd_seq_port_info_get_capability(port);
            // Both wanted bits must be present: a port that allows access but no subscription
            // could not be connected later. Ports marked as not for export are left out.
            if ((caps & wanted) != wanted || (caps & SND_SEQ_PORT_CAP_NO_EXPORT))
                continue;
            const unsigned type = snd_seq_port_info_get_type(port);
            if (!(type & SND_SEQ_PORT_TYPE_MIDI_GENERIC))
                continue;
            MidiPortInfo info;
            info.name = std::string(snd_seq_client_info_get_name(client)) + ": " + snd_seq_port_info_get_name(port);
            info.client = id;
            info.port = snd_seq_port_info_get_port(port);
            info.softwareSynth = (type & SND_SEQ_PORT_TYPE_SOFTWARE)
                || ((type & SND_SEQ_PORT_TYPE_SYNTHESIZER) && (type & SND_SEQ_PORT_TYPE_APPLICATION));
            ports.push_back(std::move(info));
        }
    }
    snd_seq_close(seq);
    return ports;
}

class AlsaOutput : public MidiOutput {
public:
    // Takes over the sequencer handle and the coder; the destructor frees both.
    AlsaOutput(snd_seq_t* seq, int port, snd_midi_event_t* coder) : m_seq(seq), m_port(port), m_coder(coder) {}
    ~AlsaOutput() override
    {
        snd_midi_event_free(m_coder);
        snd_seq_close(m_seq);
    }

    void Send(const uint8_t* bytes, size_t count) override
    {
        if (count == 0)
            return;
        snd_seq_event_t event;
        snd_seq_ev_clear(&event);
        if (bytes[0] == 0xF0) {
            // System-exclusive data bypasses the coder, whose buffer holds 16 bytes, and may have
            // any length. The event only points at the caller's bytes, which must stay valid until
            // the output call below returns.
            snd_seq_ev_set_sysex(&event, unsigned(count), const_cast<uint8_t*>(bytes));
        } else {
            // The reset drops whatever an earlier incomplete message left in the coder. Bytes that
            // do not form a full event are not sent.
            snd_midi_event_reset_encode(m_coder);
            if (snd_midi_event_encode(m_coder, bytes, long(count), &event) <= 0 || event.type == SND_SEQ_EVENT_NONE)
                return;
        }
        // The event goes to whatever is subscribed to this port, which is the target OpenOutput
        // connected, and skips the queues, so no delay is added.
        snd_seq_ev_set_source(&event, m_port);
        snd_seq_ev_set_subs(&event);
        snd_seq_ev_set_direct(&event);
        snd_seq_event_output_direct(m_seq, &event);
    }

private:
    snd_seq_t* m_seq;
    int m_port;
    snd_midi_event_t* m_coder;
};

class AlsaInput : public MidiInput {
public:
    AlsaInput(snd_seq_t* seq, snd_midi_event_t* coder, MidiInputHandler handler)
        : m_seq(seq), m_coder(coder), m_handler(std::move(handler))
    {
        // If the pipe fails, poll ignores the negative descriptor and the thread notices a stop at
        // its next timeout, within about half a second.
        if (pipe(m_wake) != 0)
            m_wake[0] = m_wake[1] = -1;
        // The thread starts last because it uses the pipe and the other members straight away.
        m_thread = std::thread([this] { Run(); });
    }
    ~AlsaInput() override
    {
        // The flag must be set before the wake byte, or the thread could wake, see no stop and
        // wait again. The join comes before the handles are freed because the thread still uses
        // them. The handler must not destroy its own input, as the thread would then join itself.
        m_stop = true;
        if (m_wake[1] >= 0) {
            const char byte = 0;
            [[maybe_unused]] const ssize_t written = write(m_wake[1], &byte, 1);
        }
        m_thread.join();
        if (m_wake[0] >= 0) {
            close(m_wake[0]);
            close(m_wake[1]);
        }
        snd_midi_event_free(m_coder);
        snd_seq_close(m_seq);
    }

private:
    void Run()
    {
        const int count = snd_seq_poll_descriptors_count(m_seq, POLLIN);
        // One slot beyond the sequencer's own descriptors is for the wake pipe.
        std::vector<pollfd> fds(size_t(count) + 1);
        snd_seq_poll_descriptors(m_seq, fds.data(), unsigned(count), POLLIN);
        fds[size_t(count)] = {m_wake[0], POLLIN, 0};
        uint8_t buffer[1024];
        while (!m_stop) {
            // A timeout or an interrupted wait just leads back to the stop check.
            if (poll(fds.data(), fds.size(), 500) <= 0)
                continue;
            snd_seq_event_t* event = nullptr;
            // The pending check keeps the blocking read from being entered with nothing to read,
            // which would hold up the destructor. The stop flag is tested per event so that a
            // steady stream cannot delay it either.
            while (!m_stop && snd_seq_event_input_pending(m_seq, 1) > 0 && snd_seq_event_input(m_seq, &event) >= 0) {
                // The event already holds the raw bytes, so they are passed on directly and are
                // not limited by the decode buffer.
                if (event->type == SND_SEQ_EVENT_SYSEX) {
                    m_handler(static_cast<const uint8_t*>(event->data.ext.ptr), event->data.ext.len);
                    continue;
                }
                snd_midi_event_reset_decode(m_coder);
                // Events without a MIDI byte form, such as subscription notices, give no positive
                // length and are skipped.
                const long length = snd_midi_event_decode(m_coder, buffer, sizeof buffer, event);
                if (length > 0)
                    m_handler(buffer, size_t(length));
            }
        }
    }

    snd_seq_t* m_seq;
    snd_midi_event_t* m_coder;
    MidiInputHandler m_handler;
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace

std::vector<MidiPortInfo> MidiPorts::ListOutputs()
{
    // Capabilities are named from the port's side: a port this program plays to is one that others
    // may write to.
    return ListPorts(SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE);
}

std::vector<MidiPortInfo> MidiPorts::ListInputs()
{
    return ListPorts(SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ);
}

std::unique_ptr<MidiOutput> MidiPorts::OpenOutput(const MidiPortInfo& target)
{
    snd_seq_t* seq = OpenSequencer(SND_SEQ_OPEN_OUTPUT);
    if (!seq)
        return nullptr;
    const int port = snd_seq_create_simple_port(seq, "Kestrova Output", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                                SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    snd_midi_event_t* coder = nullptr;
    // The coder is created last, so on any failure closing the client is enough; that also removes
    // the port and its connection.
    if (port < 0 || snd_seq_connect_to(seq, port, target.client, target.port) < 0 || snd_midi_event_new(16, &coder) < 0) {
        snd_seq_close(seq);
        return nullptr;
    }
    snd_midi_event_no_status(coder, 1);
    return std::make_unique<AlsaOutput>(seq, port, coder);
}

std::unique_ptr<MidiInput> MidiPorts::OpenInput(const MidiPortInfo& source, MidiInputHandler handler)
{
    snd_seq_t* seq = OpenSequencer(SND_SEQ_OPEN_INPUT);
    if (!seq)
        return nullptr;
    const int port = snd_seq_create_simple_port(seq, "Kestrova Input", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                                SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    snd_midi_event_t* coder = nullptr;
    if (port < 0 || snd_seq_connect_from(seq, port, source.client, source.port) < 0 || snd_midi_event_new(1024, &coder) < 0) {
        snd_seq_close(seq);
        return nullptr;
    }
    // Turns off running status, so two note-ons in a row both start with their status byte and the
    // handler can read each message alone.
    snd_midi_event_no_status(coder, 1);
    return std::make_unique<AlsaInput>(seq, coder, std::move(handler));
}
