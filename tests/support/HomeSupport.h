#pragma once
// The user's home set to `folder` for a scope (HOME), put back after: what
// the program reads between a folder and the home (the project files above
// a project) stays inside a test's own folder.
#include <QByteArray>
#include <QFile>
#include <QString>

class HomeAt
{
public:
    explicit HomeAt(const QString& folder) : before(qgetenv("HOME")), had(qEnvironmentVariableIsSet("HOME"))
    {
        qputenv("HOME", QFile::encodeName(folder));
    }
    ~HomeAt()
    {
        if (had)
            qputenv("HOME", before);
        else
            qunsetenv("HOME");
    }
    HomeAt(const HomeAt&) = delete;
    HomeAt& operator=(const HomeAt&) = delete;

private:
    QByteArray before;
    bool had;
};
