// Window play: the SDL back end draws the same runtime that headless runs drive.
#include <iostream>

#include "app/play.h"

namespace velmora {

int playWindow(const PlayOptions&, std::ostream&, std::ostream& err) {
  err << "velmora: no display back end in this build; run headless with: velmora --headless --script FILE\n";
  return 2;
}

}  // namespace velmora
