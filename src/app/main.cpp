/*
 * Hands the command line to hostMain() and returns its result as the exit code.
 */
#include "host/HostMain.h"

int main(int argc, char *argv[])
{
    return pelmar::hostMain(argc, argv);
}
