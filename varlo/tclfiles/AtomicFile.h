#pragma once

#include <QByteArray>
#include <QString>

// Writes `content` to `path` through a temporary file in the same folder,
// renamed over the old file only when every byte was written and flushed; a
// failed save leaves the old file as it was. False with the reason in
// `error` (when given) otherwise.
bool writeFileAtomically(const QString& path, const QByteArray& content, QString* error = nullptr);
