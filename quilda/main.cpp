/*
 * Runs quildaMain with the program's arguments through tcltext::runOnLargeStack.
 */
#include "shell/QuildaShell.h"

#include "tcltext/LargeStack.h"

int main(int argc, char* argv[])
{
    tcltext::runOnLargeStack(quildaMain, argc, argv);
}
