#pragma once
#include <QBasicTimer>

#include <map>

class QObject;

// Timers by the program's own ids for one window: setting an id again restarts it with the
// new period, as SetTimer does. The window routes its timerEvent through IdOf.
class KepTimerSet {
public:
    void Set(QObject* owner, int id, int milliseconds);
    bool Kill(int id);
    bool IsSet(int id) const;
    // The period of a running timer in milliseconds, 0 when it is not running.
    int PeriodOf(int id) const;
    // The program's id of a Qt timer, or -1 when it is not one of this set.
    int IdOf(int qtTimerId) const;
    void KillAll();

private:
    std::map<int, QBasicTimer> timers_;
    std::map<int, int> periods_;
};
