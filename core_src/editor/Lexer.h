#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// One lexer description: its name (also the Scintilla lexer's name), the file
// suffixes it serves (without the dot, case-sensitive) and its keyword sets
// 0 to 7.
class Lexer
{
public:
    Lexer();
    Lexer(const QString& lexerName, const QStringList& fileExtensions,
          const QMap<int, QStringList>& lexerKeyWordsMap);

    QString getName() const;
    bool containsExtension(const QString& ext) const;
    // Empty when the set is absent.
    QStringList getKeyWords(int n) const;

private:
    QString name;
    QStringList extensions;
    QMap<int, QStringList> keyWordsMap;
};
