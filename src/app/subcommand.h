// A subcommand of the velmora command line: its options are defined beside the command that
// runs it, and runCli only parses and dispatches.
#pragma once

#include <iosfwd>
#include <memory>

namespace CLI {
class App;
class Option;
}

namespace velmora {

class Subcommand {
 public:
  virtual ~Subcommand() = default;
  // Whether the parsed command line names it.
  virtual bool chosen() const = 0;
  // Runs it; returns the exit status (0, 1 a failed run, 2 bad usage or input).
  virtual int run(std::ostream& out, std::ostream& err) = 0;
};

}  // namespace velmora
