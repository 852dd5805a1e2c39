#include <QApplication>
#include <cstdio>
#include <cstring>

#include "version.h"

int main(int argc, char* argv[])
{
    if (argc == 2 && (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "-v") == 0)) {
        std::printf("Terrant %s\n", TERRANT_VERSION);
        return 0;
    }
    QApplication app(argc, argv);
    return 0;
}
