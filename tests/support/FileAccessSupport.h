#pragma once
// A file that exists and can be written but not read, also for a test that
// runs as root (whom permission bits do not stop): while alive, file access
// of this thread runs as the user "nobody", who owns the file with mode 0200
// in a folder open to all.

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

class WriteOnlyFile
{
public:
    explicit WriteOnlyFile(const QString& path)
        : file(path)
        , asRoot(geteuid() == 0)
    {
        const QByteArray name = QFile::encodeName(path);
        const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
        if (asRoot) {
            ok = ::chown(name.constData(), kNobody, kNobody) == 0 && ::chmod(folder.constData(), 0777) == 0;
            setfsuid(kNobody);
        } else {
            ok = true;
        }
        ok = ok && ::chmod(name.constData(), 0200) == 0;
    }
    ~WriteOnlyFile()
    {
        if (asRoot)
            setfsuid(0);
        ::chmod(QFile::encodeName(file).constData(), 0600);
    }

    bool ok = false;

private:
    static constexpr uid_t kNobody = 65534;
    QString file;
    bool asRoot;
};
