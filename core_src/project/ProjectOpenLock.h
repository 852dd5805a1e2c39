#pragma once
// The mark that a project is open in this program, held on its project file
// while the project is open (filesafety's OpenLock), and the look another
// program's Remove project takes for it. A save that replaces the file
// takes the mark on the new file.

#include "filesafety/OpenLock.h"

#include <QString>

class ProjectOpenLock
{
public:
    // Holds the mark on the project file at `path` as it is now; false
    // where it cannot be held (no such file, locks refused).
    bool take(const QString& path);
    void release() { lock.release(); }

    enum State { NotOpen, OpenElsewhere, Unknown, NoFile };
    // Whether another program has the project of `projectFile` open (or is
    // opening it); Unknown where that cannot be told (no lock service),
    // NoFile where the file cannot be opened.
    static State stateOf(const QString& projectFile);

private:
    filesafety::OpenLock lock;
};
