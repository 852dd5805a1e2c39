#pragma once

#include <QColor>

// The four wire colours shared by every line (the view's style sheet sets
// them); the defaults are the built-in values.
struct WireColors {
    QColor source {0, 166, 0};
    QColor drain {166, 166, 0};
    QColor sourceSelected {0, 255, 0};
    QColor drainSelected {255, 255, 0};
};
