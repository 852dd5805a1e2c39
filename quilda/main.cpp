#include <cstdio>
#include <cstring>

#include "version.h"

int main(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-v") == 0)
            std::printf("%s %s\n", "Quilda", QUILDA_VERSION);
    }
    return 0;
}
