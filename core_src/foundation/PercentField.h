#pragma once
// A field of a line-based record (a recovery copy, Varlo's work copy):
// UTF-8, percent-encoded but for the unreserved characters and `kept`, so
// that it holds no blank, line end or control character.

#include <QByteArray>
#include <QString>

QByteArray percentField(const QString& text, const QByteArray& kept);

// The bytes of a field as percentField writes it; false for anything else
// (a blank, a control character, a lone "%").
bool decodePercentField(const QByteArray& value, const QByteArray& kept, QByteArray* bytes);

// The same for a text: UTF-8 that holds no NUL.
bool decodePercentText(const QByteArray& value, const QByteArray& kept, QString* text);
