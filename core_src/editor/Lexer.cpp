/*
 * Holds one language's name, suffixes and keyword sets, fixed at construction and read back
 * through const lookups; suffix matching is exact, so "V" does not match "v".
 */
#include "Lexer.h"

Lexer::Lexer() : name(QStringLiteral("default")) {}

Lexer::Lexer(const QString& lexerName, const QStringList& fileExtensions,
             const QMap<int, QStringList>& lexerKeyWordsMap)
    : name(lexerName), extensions(fileExtensions), keyWordsMap(lexerKeyWordsMap)
{
}

QString Lexer::getName() const
{
    return name;
}

bool Lexer::containsExtension(const QString& ext) const
{
    return extensions.contains(ext, Qt::CaseSensitive);
}

QStringList Lexer::getKeyWords(int n) const
{
    return keyWordsMap.value(n);
}
