// Entry point of the velmora executable.
#include <iostream>

#include "app/cli.h"

int main(int argc, char** argv) { return velmora::runCli(argc, argv, std::cout, std::cerr); }
