// The shell's scenes and shared objects: layout in design units (1280 x 720, origin at the centre).
#include "content/shell_content.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "content/play_screens.h"
#include "content/progression_content.h"
#include "content/service_screens.h"
#include "shell/ad_manager.h"
#include "shell/leaderboard_manager.h"
#include "content/widgets.h"
#include "machines/rule_sets.h"
#include "platform/modal_screen.h"
#include "shell/lobby.h"
#include "shell/reminder_offer.h"
#include "shell/menu.h"
#include "shell/rate_box.h"
#include "shell/save_warning.h"
#include "shell/sound_manager.h"
#include "shell/splash.h"

namespace velmora {

using namespace content;

namespace {

// Lays out the splash and lobby scenes, the settings popup, and the sound, ad, leaderboard and
// save-warning objects, and connects them to their components. The builders follow one pattern:
// create the objects, store pointers to them in the component's fields, and bind button presses to
// the component's methods through a captured pointer. buildLobbyScene brings most of it together,
// and its order matters: the managers exist before the parts that refer to them, and covering
// pages come after what they cover. Handlers keep raw pointers, so components must live as long as
// their buttons.
template <class Fn>
void bind(Object& btn, Fn fn) {
  btn.button().onClick.push_back(std::move(fn));
}

}  // namespace

// Returns a recipe rather than a popup: each instantiation runs the lambda and gets its own
// objects, menu component and handlers, so nothing is shared between two copies.
Prefab menuPrefab() {
  return [](Scene& scene) -> ObjectPtr {
    ObjectPtr root = scene.makeObject("menu");
    root->setSize({1280, 720});
    root->image().sprite = "menuBackdrop";
    root->image().color = {0, 0, 0, 0.6f};
    root->button();  // the backdrop catches presses meant for what lies behind the popup
    auto& m = root->addComponent<menu>();

    Object& panel = image(*root, "menuPanel", "menuPanel", {0, 0, 0}, {900, 660});
    text(panel, "title", "SETTINGS", {0, 270, 0}, 40, 600);

    text(panel, "soundLabel", "SOUND", {-190, 190, 0}, 28, 420);
    // The ON and OFF buttons lie on the same spot and call the same toggle, so just one of the
    // pair should be shown at a time. The menu component holds both pointers to make that choice;
    // the notification pair below works alike.
    Object& soundOn = button(panel, "soundOn", "toggleOn", {240, 190, 0}, {140, 60}, "ON");
    Object& soundOff = button(panel, "soundOff", "toggleOff", {240, 190, 0}, {140, 60}, "OFF");
    text(panel, "notificationLabel", "NOTIFICATIONS", {-190, 120, 0}, 28, 420);
    Object& notificationOn = button(panel, "notificationOn", "toggleOn", {240, 120, 0}, {140, 60}, "ON");
    Object& notificationOff = button(panel, "notificationOff", "toggleOff", {240, 120, 0}, {140, 60}, "OFF");
    // The player's own limits: each press steps to the next choice.
    const char* playLabels[] = {"REMIND ME", "AUTO SPIN RUNS", "STOP AUTO SPIN ON A WIN OF", "STOP AUTO SPIN AT A LOSS OF"};
    // Runs parallel to playLabels, and the position is also the index passed to stepPlaySetting.
    // Reordering one list without the other, or without the menu's own order, makes a button
    // change a different setting from the one its label names.
    const char* playNames[] = {"stepReminder", "stepAutoSpinSpins", "stepAutoSpinWinStop", "stepAutoSpinLossStop"};
    for (std::size_t i = 0; i < 4; ++i) {
      // Gives y = 50, -20, -90 and -160, which keeps the last row above the buttons at -250; a
      // fifth row would land at -230 and collide with them.
      const float y = 50 - 70 * static_cast<float>(i);
      text(panel, std::string(playNames[i]) + "Label", playLabels[i], {-200, y, 0}, 24, 460);
      Object& b = button(panel, playNames[i], "button_bet", {240, y, 0}, {300, 60}, "-");
      b.findChild("label")->text().fontSize = 22;
      m.playSettings[i] = &b;
    }
    Object& leaderboard = button(panel, "openLeaderBoard", "buttonLeaderboard", {-280, -250, 0}, {250, 68}, "LEADERBOARD");
    leaderboard.findChild("label")->text().fontSize = 22;
    Object& statistics = button(panel, "openStatistics", "button_paytable", {0, -250, 0}, {250, 68}, "STATISTICS");
    Object& history = button(panel, "openHistory", "button_paytable", {280, -250, 0}, {250, 68}, "HISTORY");
    Object& close = button(panel, "removeMenu", "buttonClose", {410, 280, 0}, {64, 64}, "X");

    m.soundOn = &soundOn;
    m.soundOff = &soundOff;
    m.notificationOn = &notificationOn;
    m.notificationOff = &notificationOff;
    menu* mp = &m;
    bind(soundOn, [mp] { mp->toggleSound(); });
    bind(soundOff, [mp] { mp->toggleSound(); });
    bind(notificationOn, [mp] { mp->toggleNotification(); });
    bind(notificationOff, [mp] { mp->toggleNotification(); });
    // Captures i by value, since the loop variable is gone by the time a button is pressed.
    for (std::size_t i = 0; i < 4; ++i) bind(*m.playSettings[i], [mp, i] { mp->stepPlaySetting(i); });
    bind(leaderboard, [mp] { mp->openLeaderBoard(); });
    bind(statistics, [mp] { mp->showStatistics(); });
    bind(history, [mp] { mp->showHistory(); });
    bind(close, [mp] { mp->removeMenu(); });
    // The popup opens these screens through callbacks. The popup itself is passed as the parent,
    // and a fresh prefab is made on every call.
    m.openStatistics = [](Object& popup) { popup.scene()->instantiate(statisticsPrefab(), popup); };
    m.openHistory = [](Object& popup) { popup.scene()->instantiate(historyPrefab(), popup); };
    return root;
  };
}

Object& buildSoundManager(Scene& /*scene*/, Object& parent) {
  Object& holder = parent.addChild("soundManager");
  auto& sm = holder.addComponent<soundManager>();
  // One row ties a soundManager field to the child object's name, its clip and whether it loops.
  // The pointer to member lets the loop below fill any of the fields without a line for each.
  struct Source {
    Object* soundManager::*field;
    const char* name;
    const char* clip;
    bool loop;
  };
  // The size must match the number of rows: an extra row does not compile, but a missing one
  // leaves a zeroed entry with null pointers, which the loop would then use. The win count is the
  // one clip that loops, so it plays until something stops it.
  const std::array<Source, 17> sources{{
      {&soundManager::spinSound, "spinSound", "spin", false},
      {&soundManager::spinStopSound, "spinStopSound", "reelStop", false},
      {&soundManager::landSound, "landSound", "land", false},
      {&soundManager::fastSpinSound, "fastSpinSound", "fastSpin", false},
      {&soundManager::winCountSound, "winCountSound", "winCount", true},
      {&soundManager::winCoundEndSound, "winCoundEndSound", "winCountEnd", false},
      {&soundManager::wheelSpinSound, "wheelSpinSound", "wheelSpin", false},
      {&soundManager::wheelSpinEndSound, "wheelSpinEndSound", "wheelSpinEnd", false},
      {&soundManager::nudgeSound, "nudgeSound", "nudge", false},
      {&soundManager::levelUpSound, "levelUpSound", "levelUp", false},
      {&soundManager::hourlyBonusSound, "hourlyBonusSound", "hourlyBonus", false},
      {&soundManager::boxRevealSound, "boxRevealSound", "boxReveal", false},
      {&soundManager::wheelOpenSound, "wheelOpenSound", "wheelOpen", false},
      {&soundManager::lockedSound, "lockedSound", "locked", false},
      {&soundManager::bigWinSound, "bigWinSound", "bigWin", false},
      {&soundManager::megaWinSound, "megaWinSound", "megaWin", false},
      {&soundManager::epicWinSound, "epicWinSound", "epicWin", false},
  }};
  for (const Source& s : sources) {
    Object& o = holder.addChild(s.name);
    o.sound().clip = s.clip;
    o.sound().loop = s.loop;
    // Writes through the member pointer: for the first row this is the same as sm.spinSound = &o.
    sm.*(s.field) = &o;
  }
  return holder;
}

// Without the watch button, the fields watchBtn and watchCaption are left as the component
// initialised them, while the timer is built in either case.
Object& buildAdManager(Scene& /*scene*/, Object& parent, bool withWatchButton) {
  Object& holder = parent.addChild("adManager");
  auto& ads = holder.addComponent<adManager>();
  // Top of the screen, left of centre: clear of the menu and sound buttons in the corners.
  Object& timer = image(holder, "videoTimer", "timerPanel", {-400, 310, 0}, {220, 60});
  // What the seconds count down: the doubling, beside the timer's own text.
  Object& caption = text(timer, "timerCaption", "2X WINS", {-52, 0, 0}, 20, 96);
  caption.text().color = {1, 0.86f, 0.45f, 1};
  Object& label = text(timer, "timeLeftText", "60 Sec", {44, 0, 0}, 26, 110);
  timer.setShown(false);
  ads.videoTimer = &timer;
  ads.timeLeftText = &label;
  if (withWatchButton) {
    // Says what it does: a video, for doubled wins.
    Object& watch = button(holder, "watchBtn", "buttonVideo", {430, 310, 0}, {160, 64}, "2X WINS");
    // button() puts its caption in a child named "label". It moves up to y = 12 so that the second
    // line at -11 fits below it within the button's height of 64.
    Object& label2x = *watch.findChild("label");
    label2x.setLocalPosition({0, 12, 0});
    label2x.text().fontSize = 24;
    Object& videoLabel = text(watch, "videoLabel", "WATCH A VIDEO", {0, -11, 0}, 14, 130);
    videoLabel.text().color = kDarkLabel;
    ads.watchCaption = &videoLabel;
    adManager* ap = &ads;
    bind(watch, [ap] { ap->showVideo(); });
    ads.watchBtn = &watch;
  }
  return holder;
}

Object& buildLeaderboardManager(Scene& /*scene*/, Object& parent, adManager* ads) {
  Object& holder = parent.addChild("leaderboardManager");
  auto& lb = holder.addComponent<leaderboardManager>();
  // Stores the pointer as given, so the ad manager has to be built first and has to live as long
  // as this component.
  lb.adManagerRef = ads;
  return holder;
}

void buildSaveWarning(Scene& scene) {
  Object& holder = scene.root().addChild("saveWarning");
  auto& warning = holder.addComponent<saveWarning>();
  Object& strip = image(holder, "saveWarningPanel", "popupShade", {0, 330, 0}, {1280, 44});
  strip.image().color = {0.45f, 0, 0, 0.9f};
  // The component sits on the holder and hides or shows the strip through this pointer, so the
  // holder itself stays shown while the strip is hidden.
  warning.panel = &strip;
  warning.message = &text(strip, "saveWarningText", "", {0, 0, 0}, 20, 1240);
  strip.setShown(false);
}

void buildSplashScene(Scene& scene) {
  Object& root = scene.root();
  image(root, "background", "splashBackground", {0, 0, 0}, {1280, 720});
  text(root, "title", "VELMORA", {0, 80, 0}, 96, 900);
  text(root, "subtitle", "CLASSIC SLOTS", {0, -20, 0}, 36, 900);
  image(root, "loadingBarFrame", "loadingBarFrame", {0, -250, 0}, {812, 36});
  // The frame of 812 by 36 leaves a border of 6 units on every side of this bar at its full size.
  Object& bar = image(root, "loadingBar", "loadingBar", {0, -250, 0}, {800, 24});
  // On the root, which is named after the scene: "splash" finds the controller.
  root.addComponent<splash>().loadingBar = &bar;
}

namespace {

// Over the whole lobby, once: the play-time reminder's choices for a player who played before it.
void addReminderOffer(Object& lobbyObj) {
  Object& holder = lobbyObj.addChild("reminderOffer");
  auto& offer = holder.addComponent<reminderOffer>();
  Object& page = image(holder, "reminderOfferPage", "popupShade", {0, 0, 0}, kScreen);
  page.image().color = {0, 0, 0, 0.6f};
  page.button();  // presses stay on the popup
  Object& panel = image(page, "reminderOfferPanel", "ratePanel", {0, 0, 0}, {820, 420});
  text(panel, "question", "NEW: A PLAY-TIME REMINDER", {0, 140, 0}, 34, 700).text().color = {1, 0.84f, 0.3f, 1};
  text(panel, "prompt", "Remind me of the time played and my net result:", {0, 80, 0}, 24, 700);
  text(panel, "later", "You can change this in settings.", {0, -150, 0}, 22, 700);
  // No main button (the choice is the player's), and the back key goes on to the offer: never.
  page.addComponent<modalScreen>();
  reminderOffer* op = &offer;
  // Minutes between reminders, with 0 standing for never. The value picks the caption, the
  // button's picture and the object's name: 15 gives "EVERY 15 MIN" on "remindEvery15", and 0
  // gives "NEVER" on "remindEvery0".
  const std::int32_t choices[] = {15, 30, 60, 0};
  for (std::size_t i = 0; i < 4; ++i) {
    const std::int32_t minutes = choices[i];
    const std::string label = minutes ? "EVERY " + std::to_string(minutes) + " MIN" : "NEVER";
    // The buttons are centred at x = -288, -96, 96 and 288; at 186 wide they leave a gap of 6, so
    // a longer caption needs a smaller font rather than a wider button.
    Object& b = button(panel, "remindEvery" + std::to_string(minutes), minutes ? "button_bet" : "buttonExit",
                       {-288 + 192 * static_cast<float>(i), -40, 0}, {186, 64}, label);
    b.findChild("label")->text().fontSize = 19;
    bind(b, [op, minutes] { op->choose(minutes); });
  }
  // Hidden until the component shows it through offer.popup, so a player who is not to be asked
  // never sees it.
  page.setShown(false);
  offer.popup = &page;
}

}  // namespace

// Objects built later are drawn over earlier ones, so moving a block changes what covers what as
// well as which pointers are ready.
void buildLobbyScene(Scene& scene) {
  Object& root = scene.root();
  image(root, "background", "lobbyBackground", {0, 0, 0}, {1280, 720});

  // The controller sits on the root ("lobby"): the menu copies and "leaderboardManager" are its children.
  Object& lobbyObj = root;
  auto& l = lobbyObj.addComponent<lobby>();
  lobby* lp = &l;

  Object& creditPanel = image(lobbyObj, "creditPanel", "creditPanel", {0, 310, 0}, {380, 70});
  l.creditText = &text(creditPanel, "creditText", "0", {0, 0, 0}, 36, 360);

  // One page of the strip fills the clipping view; the other waits beside it.
  Object& view = lobbyObj.addChild("lobbyView");
  view.setLocalPosition({0, 40, 0});
  view.setSize({kLobbyPageWidth, 320});
  view.setClipsChildren(true);
  Object& strip = view.addChild("lobbyIcon");
  l.lobbyIcon = &strip;
  // Collects each button with its required level for addLobbyProgression, which puts the locks
  // over them once the strip is complete.
  std::vector<std::pair<Object*, int>> locks;
  for (int i = 0; i < 8; ++i) {
    const int page = i / 4;
    const int slot = i % 4;
    // Slots are centred on their page at -1.5, -0.5, 0.5 and 1.5 spacings. For i = 5, page 1 and
    // slot 1 give one page width minus half a spacing, which lies outside the clipping view until
    // the strip moves left by a page.
    const float x = static_cast<float>(page) * kLobbyPageWidth + (static_cast<float>(slot) - 1.5f) * kLobbyButtonSpacing;
    // Serves as both the button's name and the argument of openScene, so it has to equal the name
    // registerScenes gives the machine's scene.
    const std::string name = "machine" + std::to_string(i + 1);
    Object& btn = button(strip, name, "lobbyButton_" + std::to_string(i + 1), {x, 0, 0}, {220, 300}, "");
    bind(btn, [lp, name] { lp->openScene(name); });
    // A long name goes on two lines, so that it stays large enough to read on a locked card.
    std::string title = ruleSet(i + 1).displayName;
    // Only a title of 18 or more characters with a space in it is split, at its last space.
    // Swapping the space for a line break keeps the length, so the font size chosen below still
    // follows the whole title. The lock code reads this text back and turns the break into a space
    // again for its notice.
    const bool twoLines = title.size() > 17 && title.rfind(' ') != std::string::npos;
    if (twoLines) title[title.rfind(' ')] = '\n';
    image(btn, "namePlate", "", {0, -116, 0}, {204, twoLines ? 50.0f : 34.0f}).image().color = {0, 0, 0, 1};
    text(btn, "machineName", title, {0, -116, 0}, title.size() <= 15 ? 22.0f : 19.0f, 204);
    // The levels are listed with machine 1 first, so the zero-based i fits both: i = 0 needs level
    // 1 and i = 7 needs level 15.
    locks.emplace_back(&btn, kMachineRequiredLevels[static_cast<std::size_t>(i)]);
  }

  Object& next = button(lobbyObj, "nextBtn", "arrowNext", {570, 40, 0}, {80, 120}, "");
  bind(next, [lp] { lp->openNextPage(); });
  Object& previous = button(lobbyObj, "previousBtn", "arrowPrevious", {-570, 40, 0}, {80, 120}, "");
  bind(previous, [lp] { lp->openPreviousPage(); });
  l.nextBtn = &next;
  l.previousBtn = &previous;

  Object& menuBtn = button(lobbyObj, "openMenu", "buttonSettings", {580, 310, 0}, {70, 70}, "");
  bind(menuBtn, [lp] { lp->openMenu(); });
  // Stores the recipe, not a popup, so nothing of the settings exists in the scene until the lobby
  // instantiates it.
  l.menu = menuPrefab();

  Object& sounds = buildSoundManager(scene, lobbyObj);
  Object& ads = buildAdManager(scene, lobbyObj, false);
  l.adManagerRef = ads.getComponent<adManager>();
  // Needs l.adManagerRef from the line above; built earlier, it would be handed a pointer that is
  // not yet set.
  Object& board = buildLeaderboardManager(scene, lobbyObj, l.adManagerRef);
  leaderboardManager* bp = board.getComponent<leaderboardManager>();

  // Below the strip, on the side away from the page's hourly-bonus corner.
  Object& boardBtn = button(lobbyObj, "leaderboardBtn", "buttonLeaderboard", {-320, -200, 0}, {220, 64}, "LEADERBOARD");
  boardBtn.findChild("label")->text().fontSize = 22;  // inside the pill's rounded ends
  bind(boardBtn, [bp] { bp->showLeaderBoard(); });
  l.leaderboardBtn = &boardBtn;

  // Dereferences l.creditText and uses the sound manager and the finished lock list, so all three
  // must be ready by now. It also comes after the strip, which puts the hourly bonus and the coins
  // over the machine cards.
  addLobbyProgression(scene, lobbyObj, *l.creditText, sounds.getComponent<soundManager>(), locks);

  // Built last so that they cover everything else when shown.
  Object& loading = image(lobbyObj, "loadingPage", "loadingPage", {0, 0, 0}, {1280, 720});
  text(loading, "loadingText", "LOADING...", {0, 0, 0}, 48, 600);
  // Unlike the rate box below, this page is not hidden here, so it covers the lobby until
  // something hides it.
  l.loadingPage = &loading;

  // The box covers the whole screen: its backdrop catches every press meant for the lobby.
  Object& rate = image(lobbyObj, "ratePage", "popupShade", {0, 0, 0}, kScreen);
  rate.image().color = {0, 0, 0, 0.6f};
  rate.button();
  Object& ratePanel = image(rate, "ratePanel", "ratePanel", {0, 0, 0}, {620, 380});
  text(ratePanel, "question", "ENJOYING VELMORA?", {0, 110, 0}, 36, 580);
  text(ratePanel, "prompt", "Rate us, or leave the game", {0, 50, 0}, 26, 580);
  auto& box = rate.addComponent<rateBox>();
  // No main button: neither rating nor leaving is what a stray Enter should do.
  rate.addComponent<modalScreen>();
  rateBox* rp = &box;
  bind(button(ratePanel, "rateGame", "buttonRate", {-140, -90, 0}, {220, 80}, "RATE"), [rp] { rp->rateGame(); });
  bind(button(ratePanel, "exitGame", "buttonExit", {140, -90, 0}, {220, 80}, "EXIT"), [rp] { rp->exitGame(); });
  // Closing without a choice acts on the box's object directly.
  Object* rateObj = &rate;
  bind(button(ratePanel, "closeRatePage", "buttonClose", {275, 155, 0}, {56, 56}, "X"),
       [rateObj] { rateObj->setShown(false); });
  // Hidden last, once its parts are in place; the lobby gets the pointer so that it can show the
  // box.
  rate.setShown(false);
  l.ratePage = &rate;

  // Built after the rate box, so the reminder's popup is drawn over it should both be shown.
  addReminderOffer(lobbyObj);
  // Adds its holder to the same root and marks it as kept on top, so ads and the leaderboard cover
  // the popups built above.
  buildServiceScreens(scene);
}

}  // namespace velmora
