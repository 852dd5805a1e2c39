#pragma once

#include <QString>
#include <QStringList>

// Varlo's command line reduced to the values the start-up applies.
struct CommandLine {
    QStringList inputFiles;      // every "-i"
    QStringList placementFiles;  // every "-p"
    QString chipName;            // last "-c"
    QString libraryFile;         // last "-l"
    QString topModule;           // last "-top"
    bool pinPlanner = false;     // "-pp"
    QString batchFolder;         // last "-batch": place, export there, quit

    bool operator==(const CommandLine& o) const;
};

// Reads the words after the program name from left to right. "-i", "-p",
// "-c", "-l" and "-batch" take the next word unless it begins with "-" (then it is read
// as an option itself) or there is none; "-top" always takes the next word;
// unknown words are skipped.
CommandLine parseCommandLine(const QStringList& words);

// True for the single argument "--version" or "-v".
bool isVersionQuery(int argc, const char* const* argv);
