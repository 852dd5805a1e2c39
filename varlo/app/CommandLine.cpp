/*
 * Reads the argument words in one pass from left to right, the index moving one step past a flag
 * or an unknown word and two past an option with its value. The version test is separate and works
 * on the raw argv.
 */
#include "CommandLine.h"

#include <cstring>

bool CommandLine::operator==(const CommandLine& o) const
{
    return inputFiles == o.inputFiles && placementFiles == o.placementFiles && chipName == o.chipName
        && libraryFile == o.libraryFile && topModule == o.topModule && pinPlanner == o.pinPlanner
        && batchFolder == o.batchFolder;
}

CommandLine parseCommandLine(const QStringList& words)
{
    CommandLine line;
    const int n = words.size();
    int i = 0;
    while (i < n) {
        const QString& word = words.at(i);
        if (word == QLatin1String("-pp")) {
            line.pinPlanner = true;
            ++i;
            continue;
        }
        if (word == QLatin1String("-top")) {
            // The value may itself begin with a dash: "-top -pp" gives the module name "-pp" and
            // leaves pinPlanner false. As the last word, "-top" clears an earlier name.
            line.topModule = i + 1 < n ? words.at(i + 1) : QString();
            i += 2;
            continue;
        }
        const bool valued = word == QLatin1String("-i") || word == QLatin1String("-p") || word == QLatin1String("-c")
                         || word == QLatin1String("-l") || word == QLatin1String("-batch");
        if (!valued) {
            ++i;
            continue;
        }
        if (i + 1 >= n)
            break;
        const QString& value = words.at(i + 1);
        // One step only, so the dashed word is read next as an option: "-i -c x" adds no input
        // file and sets chipName to "x".
        if (value.startsWith(QLatin1Char('-'))) {
            ++i;
            continue;
        }
        if (word == QLatin1String("-i"))
            line.inputFiles.append(value);
        else if (word == QLatin1String("-p"))
            line.placementFiles.append(value);
        else if (word == QLatin1String("-c"))
            line.chipName = value;
        else if (word == QLatin1String("-batch"))
            line.batchFolder = value;
        else
            line.libraryFile = value;
        i += 2;
    }
    return line;
}

bool isVersionQuery(int argc, const char* const* argv)
{
    // argc counts the program name, so 2 means exactly one argument; testing it first keeps
    // argv[1] from being read when there is none.
    return argc == 2 && (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "-v") == 0);
}
