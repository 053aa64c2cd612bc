#pragma once
#include <QObject>
#include <QTest>
#include <QTimer>

// Turns the event loop until a timer of the given period, started now, has fired. Timers fire
// in the order they fall due, so every timer of the program due before it (a repeat, a delayed
// send) has fired first, however late a busy machine wakes the loop: a check that nothing
// more happened then holds for everything those timers would have done.
inline bool RunTimersDueWithin(int milliseconds)
{
    QTimer probe;
    probe.setSingleShot(true);
    probe.setTimerType(Qt::PreciseTimer);
    bool fired = false;
    QObject::connect(&probe, &QTimer::timeout, [&fired] { fired = true; });
    probe.start(milliseconds);
    return QTest::qWaitFor([&fired] { return fired; }, 30000 + milliseconds);
}
