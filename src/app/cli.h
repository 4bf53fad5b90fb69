// The velmora command line: play (window or headless script) and the tool subcommands.
#pragma once

#include <iosfwd>

namespace velmora {

// Returns the process exit status: 0 success, 1 a failure of the run, 2 bad usage or input.
int runCli(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace velmora
