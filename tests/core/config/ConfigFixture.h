#pragma once
// Small installation trees for the configuration tests.

#include "programdata/ProgramData.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

// A temporary installation root: files are written below it, and load()
// reads "configs/config.ini" (or another file) into a fresh ProgramData whose
// program folder is "<root>/bin".
class ConfigTree
{
public:
    QTemporaryDir dir;
    RecordingReporter reports;

    QString root() const { return dir.path(); }
    QString path(const QString& relative) const { return dir.filePath(relative); }

    void write(const QString& relative, const QString& text) { writeBytes(relative, text.toUtf8()); }

    void writeBytes(const QString& relative, const QByteArray& bytes)
    {
        const QString file = path(relative);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
    }

    std::unique_ptr<ProgramData> load(const QString& configRelative = QStringLiteral("configs/config.ini"))
    {
        auto data = std::make_unique<ProgramData>(path(QStringLiteral("bin")));
        data->setReporter(&reports);
        data->readConfiguration(path(configRelative));
        return data;
    }

    // Writes config.ini with a minimal core in front of `body`.
    std::unique_ptr<ProgramData> loadWithCore(const QString& body)
    {
        write(QStringLiteral("configs/config.ini"), QStringLiteral("project C {\n}\n") + body);
        return load();
    }
};
