#include "shell/QuildaShell.h"

int main(int argc, char* argv[])
{
    return quildaMain(argc, argv);
}
