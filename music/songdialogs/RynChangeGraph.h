#pragma once
#include "music/songedits/TempoVolumeSteps.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

#include <string>
#include <vector>

class QPainter;

// What the Tempo and Volume Change dialog's preview shows: the span's bars under a bracket
// with their labels, and the value line of the span's change (or, for a mixed span, its
// profile bar by bar).
struct RynChangeGraph {
    bool tempo = true;
    RynSpanChange change;
    std::vector<RynBarChange> bars; // the span's bars, first to last
    int32_t current = 1000000; // the factor in force before the span
    QString firstLabel;
    QString nextLabel; // the bar after the span; empty at the end of the section
    QString stepText;
    QString endText;
    QFont labelFont; // the bar labels' face, at the height the graph gives it
    QFont valueFont; // the values' face
    bool paintBackground = true; // false when the owner has drawn the background itself
    QColor background = Qt::white;
    QColor bracket = QColor(128, 128, 128);
    QColor labels = Qt::black;
    QColor values = QColor(0, 0, 160);

    void Draw(QPainter& painter, const QRect& area) const;
};
