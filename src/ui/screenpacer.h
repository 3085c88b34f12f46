#pragma once

#include "seams.h"

// The real pauses: whatever changed is painted first, then the GUI thread sleeps, so the
// players see each throw and each hold of a computer turn.
class ScreenPacer : public Pacer {
public:
    void Pause(int milliseconds) override;
};
