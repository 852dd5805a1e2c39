// Varlo's command line: the input's lines are the words after the program
// name. Every value taken is a word of the line that does not begin with
// "-" (but the top module's), and the reading is the same when the words
// run again.
#include <QStringList>

#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::enterScratch(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QStringList words =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size)).split(QLatin1Char('\n'));
    const CommandLine line = parseCommandLine(words);
    QStringList values = line.inputFiles + line.placementFiles;
    if (!line.chipName.isEmpty())
        values << line.chipName;
    if (!line.libraryFile.isEmpty())
        values << line.libraryFile;
    for (const QString& value : values)
        if (value.startsWith(QLatin1Char('-')) || !words.contains(value))
            std::abort();
    if (line.pinPlanner != words.contains(QStringLiteral("-pp")) && !words.contains(QStringLiteral("-top")))
        std::abort();
    if (!(parseCommandLine(words) == line))
        std::abort();
    std::vector<std::string> argv{"varlo"};
    for (const QString& word : words)
        argv.push_back(word.toStdString());
    std::vector<const char*> pointers;
    for (const std::string& word : argv)
        pointers.push_back(word.c_str());
    // A program argument ends at its first NUL byte.
    const QString first = words.first().section(QChar(0), 0, 0);
    if (isVersionQuery(static_cast<int>(pointers.size()), pointers.data())
        != (words.size() == 1 && (first == QLatin1String("--version") || first == QLatin1String("-v"))))
        std::abort();
    return 0;
}
