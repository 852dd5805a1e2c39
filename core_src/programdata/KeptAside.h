#pragma once

#include <QString>

// Moves a per-user file that cannot be read as what it should be (junk in
// place of the settings or the history) out of the way, so that the program
// starts afresh without writing over it: it becomes "<path>.unreadable"
// (".unreadable.N" when that is taken). The new path, or empty when it could
// not be moved (the file then stays as it is).
QString keepFileAside(const QString& path);
