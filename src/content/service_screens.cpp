// Layout of the house ads and the leaderboard screen, in design units over the whole screen.
#include "content/service_screens.h"

#include <string>
#include <tuple>

#include "content/widgets.h"
#include "platform/number_format.h"
#include "progression/hourly_bonus.h"
#include "shell/house_ad_screen.h"
#include "shell/leaderboard_screen.h"

namespace velmora {

using namespace content;

namespace {

// Builds hidden full-screen pages for two house ads and a leaderboard, and wires them to the
// components that run them. buildServiceScreens creates one holder on the scene root and adds the
// components to it; each builder then lays out its page and stores pointers to the parts that
// change, such as countdowns, bar and rows, in its component. Presses on the X buttons go back to
// the same component through a captured pointer, so the components must outlive the buttons.
const Color kGold{1, 0.84f, 0.3f, 1};
const Color kPale{0.85f, 0.88f, 1, 1};

// A hidden full-screen page whose backdrop is a button without operations: presses stay on it.
Object& page(Object& parent, const std::string& name, const std::string& backdrop) {
  Object& p = image(parent, name, backdrop, {0, 0, 0}, kScreen);
  p.button();
  p.setShown(false);
  return p;
}

Object& closeButton(Object& parent, const std::string& name, Vec3 at) {
  return button(parent, name, "buttonClose", at, {64, 64}, "X");
}

// A house ad's page: the "AD" tag, the game's name, and the X that hands the close to the layer.
Object& adPage(Object& holder, houseAdScreen& ads, const std::string& name, const std::string& backdrop,
               const std::string& close, float titleY, float titleSize) {
  // Starts hidden because page() hides it; the builders store the returned page in the component,
  // which needs that pointer to show it.
  Object& p = page(holder, name, backdrop);
  text(p, "adTag", "AD", {-590, 318, 0}, 22, 80).text().color = kPale;
  text(p, "title", "VELMORA", {0, titleY, 0}, titleSize, 900).text().color = kGold;
  houseAdScreen* ap = &ads;
  closeButton(p, close, {590, 318, 0}).button().onClick.push_back([ap] { ap->closeAd(); });
  return p;
}

void buildInterstitial(Object& holder, houseAdScreen& ads) {
  // Velmora advertising itself: its machines and its hourly bonus.
  Object& p = adPage(holder, ads, "houseAd", "lobbyBackground", "closeAd", 250, 84);
  text(p, "subtitle", "EIGHT CLASSIC MACHINES", {0, 175, 0}, 34, 900);
  // Shows every other machine: i = 0 to 3 picks the pictures 1, 3, 5 and 7, centred at x = -345,
  // -115, 115 and 345.
  for (int i = 0; i < 4; ++i)
    image(p, "machine" + std::to_string(i + 1), "lobbyButton_" + std::to_string(i * 2 + 1),
          {(static_cast<float>(i) - 1.5f) * 230, 20, 0}, {176, 240});
  text(p, "bonus", "COLLECT " + formatN0(static_cast<std::int64_t>(hourlyBonus::kBonus)) + " FREE CREDITS EVERY HOUR",
       {0, -170, 0}, 32, 1100)
      .text()
      .color = kGold;
  ads.interCountdown = &text(p, "interCountdown", "", {0, -260, 0}, 26, 400);
  ads.interstitial = &p;
}

void buildVideo(Object& holder, houseAdScreen& ads) {
  Object& p = adPage(holder, ads, "houseVideo", "splashBackground", "closeVideo", 200, 72);
  text(p, "reward", "2X WINS FOR 60 SECONDS", {0, 80, 0}, 52, 1100);
  text(p, "hint", "Watch to the end to get the reward", {0, 20, 0}, 26, 900).text().color = kPale;
  constexpr float kBarWidth = 800;
  image(p, "videoBarBack", "levelBarBack", {0, -150, 0}, {kBarWidth + 12, 34});
  // Scaled from its left end: the bar sits half its width right of a holder at that end.
  Object& bar = p.addChild("videoBar");
  // The holder sits at x = -400 and the fill's centre 400 to its right, so a holder scale of 0.25
  // draws the fill from -400 to -200 and leaves the left end in place. The starting scale of 0
  // shows an empty bar.
  bar.setLocalPosition({-kBarWidth / 2, -150, 0});
  bar.setLocalScale({0, 1, 1});
  image(bar, "fill", "levelBar", {kBarWidth / 2, 0, 0}, {kBarWidth, 24});
  ads.videoBar = &bar;
  ads.videoCountdown = &text(p, "videoCountdown", "", {0, -220, 0}, 26, 400);
  ads.video = &p;
}

void buildLeaderboard(Object& holder, leaderboardScreen& board) {
  Object& p = page(holder, "leaderboardScreen", "popupShade");
  p.image().color = {0, 0, 0, 0.75f};
  Object& panel = image(p, "panel", "menuPanel", {0, 0, 0}, {760, 660});
  text(panel, "title", "LEADERBOARD", {0, 280, 0}, 44, 700).text().color = kGold;
  constexpr float kRankX = -220, kScoreX = 10, kDateX = 230, kFirstY = 200, kStep = 44;
  for (auto [name, value, x] : {std::tuple{"rankHeading", "RANK", kRankX}, std::tuple{"scoreHeading", "SCORE", kScoreX},
                                std::tuple{"dateHeading", "DATE", kDateX}})
    text(panel, name, value, {x, kFirstY + 10 + kStep * 0.6f, 0}, 20, 200).text().color = kPale;
  // Rows go down from y = 200 in steps of 44, so the tenth lies at -196, inside the panel's lower
  // edge at -330. They start hidden with empty texts, and the component gets a pointer to each
  // part in order, the top row first.
  for (int i = 0; i < leaderboardScreen::kRows; ++i) {
    leaderboardScreen::Row r;
    Object& row = panel.addChild("row" + std::to_string(i + 1));
    row.setLocalPosition({0, kFirstY - kStep * static_cast<float>(i), 0});
    r.row = &row;
    r.rank = &text(row, "rank", "", {kRankX, 0, 0}, 26, 80);
    r.score = &text(row, "score", "", {kScoreX, 0, 0}, 28, 300);
    r.date = &text(row, "date", "", {kDateX, 0, 0}, 22, 180);
    // Centred at x = -305 and 90 wide, the mark ends at -260, exactly where the 80-wide rank
    // column begins; widening either makes them overlap.
    r.mark = &text(row, "yourBest", "YOUR BEST", {kRankX - 85, 0, 0}, 14, 90);
    r.mark->text().color = kGold;
    row.setShown(false);
    board.rows.push_back(r);
  }
  // Lies in the same area as the rows and is not hidden here, so the component has to switch
  // between this text and the rows.
  board.empty = &text(panel, "noScores", "No scores yet", {0, 60, 0}, 30, 600);
  board.page = &p;
  leaderboardScreen* bp = &board;
  closeButton(panel, "closeLeaderboard", {330, 280, 0}).button().onClick.push_back([bp] { bp->closeLeaderboard(); });
}

}  // namespace

Object& buildServiceScreens(Scene& scene) {
  Object& holder = scene.root().addChild("serviceScreens");
  holder.setKeptOnTop(true);
  buildInterstitial(holder, holder.addComponent<houseAdScreen>());
  // Both ads share one houseAdScreen: this lookup finds the component the line above added, so the
  // interstitial has to be built first. Adding a second one here would split the ads between two
  // controllers.
  buildVideo(holder, *holder.getComponent<houseAdScreen>());
  buildLeaderboard(holder, holder.addComponent<leaderboardScreen>());
  return holder;
}

}  // namespace velmora
