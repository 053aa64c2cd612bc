#pragma once
#include "platform/gdi/KepDC.h"

// Saves a device context's state for a scope and puts it back when the scope ends, so a drawing
// helper can change fonts, colours and clipping without its caller seeing them.
class KepSavedDC {
public:
    explicit KepSavedDC(KepDC& dc) : dc_(dc), level_(dc.SaveDC()) {}
    ~KepSavedDC() { dc_.RestoreDC(level_); }
    KepSavedDC(const KepSavedDC&) = delete;
    KepSavedDC& operator=(const KepSavedDC&) = delete;

private:
    KepDC& dc_;
    int level_;
};
