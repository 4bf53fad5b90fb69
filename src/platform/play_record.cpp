// The totals of play: how one spin counts, and how totals add up.
#include "platform/play_record.h"

#include <algorithm>

namespace velmora {

void PlayTotals::add(const PlayTotals& more) {
  spins += more.spins;
  bet += more.bet;
  won += more.won;
  largestWin = std::max(largestWin, more.largestWin);
  wheels += more.wheels;
  wheelPrizes += more.wheelPrizes;
  boxGames += more.boxGames;
  msPlayed += more.msPlayed;
}

PlayTotals totalsOf(const SpinRecord& spin) {
  PlayTotals t;
  t.machine = spin.machine;
  t.spins = 1;
  t.bet = spin.bet;
  t.won = spin.win;
  t.largestWin = spin.win;
  t.wheels = spin.wheel ? 1 : 0;
  t.boxGames = spin.boxGame ? 1 : 0;
  return t;
}

}  // namespace velmora
