/*
 * Keeps a QBasicTimer and a period under each program id, changing both maps together, and finds
 * the program id again from the Qt id that a timer event carries.
 */
#include "platform/ui/KepTimerSet.h"

#include <QObject>

void KepTimerSet::Set(QObject* owner, int id, int milliseconds) {
    const int period = milliseconds < 0 ? 0 : milliseconds;
    // Starting a running QBasicTimer stops it first, so an id never has two timers.
    timers_[id].start(period, owner);
    periods_[id] = period;
}

bool KepTimerSet::Kill(int id) {
    auto it = timers_.find(id);
    if (it == timers_.end())
        return false;
    it->second.stop();
    timers_.erase(it);
    periods_.erase(id);
    return true;
}

bool KepTimerSet::IsSet(int id) const {
    auto it = timers_.find(id);
    return it != timers_.end() && it->second.isActive();
}

int KepTimerSet::PeriodOf(int id) const {
    auto it = periods_.find(id);
    // A stored period counts only while its timer is active.
    return it != periods_.end() && IsSet(id) ? it->second : 0;
}

int KepTimerSet::IdOf(int qtTimerId) const {
    for (const auto& [id, timer] : timers_) {
        if (timer.timerId() == qtTimerId)
            return id;
    }
    return -1;
}

void KepTimerSet::KillAll() {
    for (auto& entry : timers_)
        entry.second.stop();
    timers_.clear();
    periods_.clear();
}
