// A second program opening a project as a Terrant does, for the tests that
// judge what others see meanwhile:
//   opening_project [--pause] PROJECT.zkprj
// Loads the project into the demo installation's model. With --pause, a
// question of the opening (an unknown chip) prints "asking" and waits for a
// line of input, the position of the answer ("1": No); without it, every
// question gets its default answer. Prints "loaded N" (the load's result)
// when the opening ends, and ends when its input does.
#include "foundation/ProblemReporter.h"
#include "programdata/ProgramData.h"
#include "project/ProjectData.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {

class PausingReporter : public ProblemReporter
{
public:
    bool pause = false;

    int report(const Problem& problem) override
    {
        if (!pause || problem.severity != Problem::Question)
            return problem.defaultButton;
        std::printf("asking\n");
        std::fflush(stdout);
        std::string line;
        return std::getline(std::cin, line) ? std::atoi(line.c_str()) : problem.defaultButton;
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    PausingReporter reporter;
    int next = 1;
    if (next < argc && std::strcmp(argv[next], "--pause") == 0) {
        reporter.pause = true;
        ++next;
    }
    if (next + 1 != argc) {
        std::fprintf(stderr, "usage: opening_project [--pause] PROJECT.zkprj\n");
        return 2;
    }
    ProgramData data(sourcePath("/demo/bin"));
    data.setReporter(&reporter);
    data.readConfiguration(sourcePath("/demo/configs/config.ini"));
    ProjectData::install(&data);
    const int loaded = ProjectData::of(&data)->load(QString::fromLocal8Bit(argv[next]));
    std::printf("loaded %d\n", loaded);
    std::fflush(stdout);
    std::string rest;
    while (std::getline(std::cin, rest)) {
    }
    return 0;
}
