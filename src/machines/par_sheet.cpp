// Enumerates every stop combination through the nudge and the scoring procedure.
#include "machines/par_sheet.h"

#include <algorithm>
#include <array>
#include <vector>

#include "machines/nudge.h"
#include "machines/scoring.h"

namespace velmora {

ParSheet parSheet(const RuleSet& rules) {
  ParSheet sheet;
  sheet.machine = rules.machine;
  for (const Section& s : rules.paytable) {
    SectionTally t;
    const std::size_t columns = s.columns.empty() ? 1 : s.columns.size();
    t.rowHits.assign(s.rows.size(), std::vector<std::int64_t>(columns, 0));
    sheet.sections.push_back(std::move(t));
  }

  // A spin's pay depends on its stops only through their classes and the wheel test, so the
  // stops of a reel that land on the same class (nudge included) are scored once and counted
  // with their number. The tallies are exactly those of scoring every combination in turn.
  struct Landing {
    HalfId id;  // one of the stops, as it lands
    SymbolClass cls;
    std::int64_t stops;  // how many of the reel's stops land like it
  };
  std::array<std::vector<Landing>, kReels> landings;
  for (int r = 0; r < kReels; ++r) {
    for (HalfId stop = 0; stop < rules.stopCount; ++stop) {
      const HalfId at = nudged(rules, HalfIds{stop, stop, stop})[static_cast<std::size_t>(r)];
      const SymbolClass cls = classOf(rules, r, at);
      const bool wheel = r == 2 && at == rules.wheelStop;
      auto& seen = landings[static_cast<std::size_t>(r)];
      const auto same = std::find_if(seen.begin(), seen.end(), [&](const Landing& l) {
        return l.cls == cls && (r == 2 && l.id == rules.wheelStop) == wheel;
      });
      if (same != seen.end())
        ++same->stops;
      else
        seen.push_back({at, cls, 1});
    }
  }

  for (const Landing& a : landings[0]) {
    for (const Landing& b : landings[1]) {
      for (const Landing& c : landings[2]) {
        const std::int64_t n = a.stops * b.stops * c.stops;
        const Outcome o = scoreClasses(rules, HalfIds{a.id, b.id, c.id}, {a.cls, b.cls, c.cls});
        sheet.combinations += n;
        sheet.totalMultiple += n * o.multiple;
        if (o.coin) sheet.coin += n;
        if (o.multiple > 0) sheet.paying += n;
        if (o.wheel) {
          sheet.wheel += n;
          continue;
        }
        if (o.section < 0) {
          sheet.unsectioned += n;
          continue;
        }
        SectionTally& t = sheet.sections[static_cast<std::size_t>(o.section)];
        t.spins += n;
        if (o.row < 0) {
          t.unmatched += n;
          continue;
        }
        t.rowHits[static_cast<std::size_t>(o.row)][static_cast<std::size_t>(o.column < 0 ? 0 : o.column)] += n;
      }
    }
  }
  return sheet;
}

}  // namespace velmora
