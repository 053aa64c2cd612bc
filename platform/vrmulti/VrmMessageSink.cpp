/*
 * Passes messages from the posting thread to whichever thread takes them, first in, first out. A
 * mutex guards the queue and a condition variable wakes the waiting takers.
 */
#include "platform/vrmulti/VrmMessageSink.h"

#include <chrono>

void VrmMessageQueue::Post(VrmMessage message)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_queue.push_back(std::move(message));
    }
    // Notified after unlocking, so a woken taker does not run straight into the held lock.
    m_arrived.notify_all();
}

bool VrmMessageQueue::Take(VrmMessage& message, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_lock);
    // The condition is checked before waiting and after each wake-up, so a message already queued
    // is taken at once and a spurious wake-up does not end the wait. A timeout of 0 just polls.
    if (!m_arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !m_queue.empty(); }))
        return false;
    message = std::move(m_queue.front());
    m_queue.pop_front();
    return true;
}

bool VrmMessageQueue::TakeMessage(uint32_t number, VrmMessage& message, int timeoutMs)
{
    // One deadline covers all the messages skipped: with 100 ms, an unrelated message after 30 ms
    // leaves about 70 for the rest.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() < 0 || !Take(message, int(left.count())))
            return false;
        if (message.message == number)
            return true;
    }
}

std::vector<VrmMessage> VrmMessageQueue::TakeAll()
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<VrmMessage> all(std::make_move_iterator(m_queue.begin()), std::make_move_iterator(m_queue.end()));
    // Moving the messages out leaves their emptied shells in the queue, which must go too.
    m_queue.clear();
    return all;
}
