// Fills the leaderboard screen from the local board when the service opens it.
#include "shell/leaderboard_screen.h"

#include <ctime>

#include "platform/game_services.h"
#include "platform/number_format.h"
#include "platform/runtime.h"

namespace velmora {

namespace {
void show(Object* o, bool shown) {
  if (o) o->setShown(shown);
}
void setText(Object* o, const std::string& value) {
  if (o) o->setText(value);
}
// The day a score was reported, in the device's zone.
std::string day(std::int64_t utcSeconds) {
  std::time_t t = static_cast<std::time_t>(utcSeconds);
  std::tm local{};
  if (!localtime_r(&t, &local)) return "";
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}
}  // namespace

void leaderboardScreen::start() { services_ = runtime().service<GameServices>(); }

bool leaderboardScreen::updateDue() const {
  const bool open = services_ && services_->leaderboardScreenShown();
  return open != open_ || (page && page->shownSelf() != open);
}

void leaderboardScreen::update() {
  const bool open = services_ && services_->leaderboardScreenShown();
  if (open == open_ && (!page || page->shownSelf() == open)) return;  // the usual frame: as it was
  if (open && !open_) fill();
  open_ = open;
  show(page, open);
}

void leaderboardScreen::fill() {
  GameServices* services = services_;
  const std::vector<LeaderboardEntry> entries = services->screenEntries(kRows);
  bool marked = false;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    const bool has = i < entries.size();
    show(r.row, has);
    if (!has) continue;
    const LeaderboardEntry& e = entries[i];
    setText(r.rank, std::to_string(i + 1));
    setText(r.score, formatN0(e.score));
    setText(r.date, day(e.reportedUtc));
    // Best first: the player's first row is the player's best.
    const bool mine = !marked && e.player == services->playerName();
    marked = marked || mine;
    show(r.mark, mine);
  }
  show(empty, entries.empty());
}

bool leaderboardScreen::onKey(const KeyEvent& key) {
  if (!open_) return false;
  if (key.down && (key.key == Key::Back || isConfirm(key.key))) closeLeaderboard();
  return true;
}

void leaderboardScreen::closeLeaderboard() {
  if (services_) services_->closeLeaderboardUI();
}

}  // namespace velmora
