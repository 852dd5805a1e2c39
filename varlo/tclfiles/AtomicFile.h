#pragma once

#include <QByteArray>
#include <QString>

struct LocaleMessages;

// Writes `content` to `path` through a temporary file in the same folder,
// renamed over the old file only when every byte was written and flushed; a
// failed save leaves the old file as it was. False with the reason in
// `error` (when given) otherwise; `*written` (when given) tells whether the
// file holds the new content (also when only its folder's sync failed).
bool writeFileAtomically(const QString& path, const QByteArray& content, QString* error = nullptr,
                         bool* written = nullptr);

// The same, giving the text of the box that tells the user, with the
// reason: empty when saved; "Can't open file" when the file could not be
// opened for writing, "Unable to save the file" when the writing failed
// (both keep the old file); with `*written` true, that the file was saved
// but its folder could not be synced (it may not survive a power cut).
QString saveForBox(const LocaleMessages& texts, const QString& path, const QByteArray& content,
                   bool* written = nullptr);
