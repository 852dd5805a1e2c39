#pragma once
// Whole-file text reads and writes and folder-tree copies for test fixtures.

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

struct TextFileSupport
{
    // The file's text as UTF-8; empty when it cannot be read.
    static QString read(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Writes the text as UTF-8, making the file's folder first.
    static void write(const QString& file, const QString& text)
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(text.toUtf8());
    }

    // Copies a folder tree (hidden entries too unless `hidden` is cleared);
    // true when every file was copied. A failed copy says which file and
    // why: a fixture that goes on with part of a tree shows as a fault of
    // the code under test.
    static bool copyTree(const QString& from, const QString& to, QDir::Filters hidden = QDir::Hidden)
    {
        if (!QDir().mkpath(to)) {
            qWarning().noquote() << QStringLiteral("fixture: cannot make the folder %1").arg(to);
            return false;
        }
        for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | hidden)) {
            const QString target = to + QLatin1Char('/') + entry.fileName();
            if (entry.isDir()) {
                if (!copyTree(entry.filePath(), target, hidden))
                    return false;
                continue;
            }
            QFile file(entry.filePath());
            if (!file.copy(target)) {
                qWarning().noquote()
                    << QStringLiteral("fixture: cannot copy %1 to %2: %3").arg(entry.filePath(), target, file.errorString());
                return false;
            }
        }
        return true;
    }
};
