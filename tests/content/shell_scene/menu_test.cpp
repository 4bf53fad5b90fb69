// The settings popup and the sound player: toggles, mirrored cabinet buttons, the back key, the mute.
#include "shell/menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/shell_content.h"
#include "profile/profile.h"
#include "shell/leaderboard_manager.h"
#include "shell/sound_manager.h"
#include "shell_world.h"

namespace velmora {
namespace {

// Opens the popup the way a cabinet does: a copy under its own object, with its own sound
// buttons ("soundOn", "soundOff") mirrored and its "leaderboardManager" child handed over.
class cabinetStandIn : public Component {
 public:
  Prefab menuPrefabCopy = menuPrefab();
  // A weak reference: it does not keep the popup alive, so expired() tells the tests that the
  // popup is gone.
  ObjectRef menuPage;
  void openMenu() {
    Object& copy = scene().instantiate(menuPrefabCopy, object());
    menuPage = copy.weak_from_this();
    auto* m = copy.getComponent<menu>();
    // Set straight after the copy is made, before the frame in which the popup first runs.
    m->machineSoundOn = object().findChild("soundOn");
    m->machineSoundOff = object().findChild("soundOff");
    // The result of findChild is used without a check, so the cabinet must have its
    // leaderboardManager child before openMenu is called.
    m->leaderboardManagerRef = object().findChild("leaderboardManager")->getComponent<leaderboardManager>();
  }
};

// Later in tree order than the popup: what it sees of the popup in the back key's frame.
class backKeyProbe : public Component {
 public:
  cabinetStandIn* cabinet = nullptr;
  // One entry for each frame with the back key down: true when the popup still existed as this
  // component updated.
  std::vector<bool> menuOpenOnBack;
  void update() override {
    if (runtime().backKeyDown()) menuOpenOnBack.push_back(!cabinet->menuPage.expired());
  }
};

// A small cabinet scene with the popup's prefab, a sound manager and the probe. SetUp only
// registers the scene and launch loads it, which lets a test write its stored settings in between.
// The cabinet pointers are filled in by the scene's builder, so they are null until launch has
// run.
struct MenuTest : ::testing::Test {
  testing::ShellWorld w;
  cabinetStandIn* cab = nullptr;
  backKeyProbe* probe = nullptr;
  Object* cabSoundOn = nullptr;
  Object* cabSoundOff = nullptr;

  void SetUp() override {
    w.rt().registerScene("cabinet", [this](Scene& s) {
      Object& c = s.root().addChild("machine");
      cab = &c.addComponent<cabinetStandIn>();
      cabSoundOn = &c.addChild("soundOn");
      cabSoundOn->button();
      cabSoundOff = &c.addChild("soundOff");
      cabSoundOff->button();
      // Built under the cabinet, not the root, because openMenu looks for it among the cabinet's
      // children. No ad manager is given, as these tests show no ads.
      buildLeaderboardManager(s, c, nullptr);
      buildSoundManager(s, s.root());
      // Added after the cabinet, so that the probe comes later in tree order than a popup placed
      // under the cabinet.
      probe = &s.root().addChild("probe").addComponent<backKeyProbe>();
      probe->cabinet = cab;
    });
  }
  void launch() {
    w.rt().loadSceneNow("cabinet");
    w.t.frame();
  }
  // Opens the popup and runs the frame in which it is first shown.
  Object& openMenu() {
    cab->openMenu();
    w.t.frame();
    // The reference is valid only while the popup is open. A test that closes it has to look at
    // menuPage instead.
    return *cab->menuPage.lock();
  }
  // Looks inside the popup's panel by path, since a plain name such as soundOn also exists on the
  // cabinet.
  Object& popupChild(const std::string& name) { return *cab->menuPage.lock()->findPath("menuPanel/" + name); }
  // The cabinet has buttons of the same names: tap the popup's own.
  void tapPopup(const std::string& name) {
    // Queues the tap on the object itself, not on a name or position, so the cabinet's button of
    // that name cannot receive it.
    w.rt().queueTap(popupChild(name));
    w.t.frame();
  }
  std::string stored(std::string_view key) { return w.rt().store().getText(key); }
};

// One stored value and what a single toggle makes of it: the button shown before, the value
// written and the listener volume.
struct SoundCase {
  const char* stored;
  bool shownOnBefore;  // which button the menu shows: soundOn, else soundOff
  const char* storedAfter;
  float volumeAfter;
};

class ToggleSoundTest : public MenuTest, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(ToggleSoundTest, FlipsTheSettingTheVolumeAndBothPairsOfButtons) {
  const SoundCase& c = GetParam();
  // Written before launch, so the popup and the scene start from this value.
  w.rt().store().setText(profile::kSoundStatus, c.stored);
  launch();
  openMenu();
  EXPECT_EQ(popupChild("soundOn").shownSelf(), c.shownOnBefore);
  EXPECT_EQ(popupChild("soundOff").shownSelf(), !c.shownOnBefore);

  // Taps whichever button is visible, as a player must, since the hidden one of the pair is not on
  // offer.
  tapPopup(c.shownOnBefore ? "soundOn" : "soundOff");
  const bool nowOn = std::string(c.storedAfter) == "on";
  EXPECT_EQ(stored(profile::kSoundStatus), c.storedAfter);
  EXPECT_EQ(w.rt().listenerVolume(), c.volumeAfter);
  EXPECT_EQ(popupChild("soundOn").shownSelf(), nowOn);
  EXPECT_EQ(popupChild("soundOff").shownSelf(), !nowOn);
  // The cabinet's pair has to follow the popup's, so that it is right when the popup closes.
  EXPECT_EQ(cabSoundOn->shownSelf(), nowOn);
  EXPECT_EQ(cabSoundOff->shownSelf(), !nowOn);
}

// Only "on" counts as on. A value such as "x" shows the off button, and one tap writes "on" and
// sets the volume to 1.
INSTANTIATE_TEST_SUITE_P(StoredValues, ToggleSoundTest,
                         ::testing::Values(SoundCase{"on", true, "off", 0}, SoundCase{"off", false, "on", 1},
                                           SoundCase{"", false, "on", 1}, SoundCase{"x", false, "on", 1}));

struct NotificationCase {
  const char* stored;
  bool shownOnBefore;
  const char* storedAfter;
};

class ToggleNotificationTest : public MenuTest, public ::testing::WithParamInterface<NotificationCase> {};

// The opposite test of the sound toggle: only "off" turns on; anything else turns off.
TEST_P(ToggleNotificationTest, TestsForOffNotForOn) {
  const NotificationCase& c = GetParam();
  w.rt().store().setText(profile::kNotificationStatus, c.stored);
  launch();
  openMenu();
  EXPECT_EQ(popupChild("notificationOn").shownSelf(), c.shownOnBefore);
  EXPECT_EQ(popupChild("notificationOff").shownSelf(), !c.shownOnBefore);
  tapPopup(c.shownOnBefore ? "notificationOn" : "notificationOff");
  const bool nowOn = std::string(c.storedAfter) == "on";
  EXPECT_EQ(stored(profile::kNotificationStatus), c.storedAfter);
  EXPECT_EQ(popupChild("notificationOn").shownSelf(), nowOn);
  EXPECT_EQ(popupChild("notificationOff").shownSelf(), !nowOn);
}

// With "x" stored the menu shows notificationOff, as the value is not "on". The tap finds that it
// is not "off" either and writes "off", so the same button stays visible and only a second tap
// could turn it on.
INSTANTIATE_TEST_SUITE_P(StoredValues, ToggleNotificationTest,
                         ::testing::Values(NotificationCase{"on", true, "off"}, NotificationCase{"off", false, "on"},
                                           NotificationCase{"", false, "off"}, NotificationCase{"x", false, "off"}));

TEST_F(MenuTest, OpeningAndClosingTheMenuLeavesTheCabinetsButtonsAlone) {
  w.rt().store().setText(profile::kSoundStatus, "on");
  launch();
  // Deliberately out of step with the setting: only a toggle may change them.
  cabSoundOn->setShown(false);
  // The setting says on while the cabinet shows off. If opening or closing copied the setting to
  // the cabinet, this pair would flip and the checks below would fail.
  cabSoundOff->setShown(true);
  openMenu();
  EXPECT_FALSE(cabSoundOn->shownSelf());
  EXPECT_TRUE(cabSoundOff->shownSelf());
  tapPopup("removeMenu");
  EXPECT_TRUE(cab->menuPage.expired());
  EXPECT_FALSE(cabSoundOn->shownSelf());
  EXPECT_TRUE(cabSoundOff->shownSelf());
  EXPECT_EQ(stored(profile::kSoundStatus), "on");
}

TEST_F(MenuTest, TheBackKeyClosesTheMenuAtTheEndOfItsFrame) {
  launch();
  openMenu();
  w.back();
  // The popup is removed at the end of the frame, so a component updating later in that frame
  // still sees it and can tell that the back key was meant for the popup.
  EXPECT_EQ(probe->menuOpenOnBack, (std::vector<bool>{true})) << "still there for the rest of the frame";
  EXPECT_TRUE(cab->menuPage.expired()) << "gone after it";
  w.back();
  // The second press finds no popup, so the probe adds false after the earlier true.
  EXPECT_EQ(probe->menuOpenOnBack, (std::vector<bool>{true, false}));
}

TEST_F(MenuTest, WithSoundOffAfterARelaunchOneToggleTurnsItOn) {
  w.rt().store().setText(profile::kSoundStatus, "off");
  w.rt().setListenerVolume(0);  // as the start-up leaves it
  launch();
  openMenu();
  EXPECT_TRUE(popupChild("soundOff").shownSelf());
  // A single tap has to restore both the stored setting and the volume, which was 0 from the
  // start.
  tapPopup("soundOff");
  EXPECT_EQ(stored(profile::kSoundStatus), "on");
  EXPECT_EQ(w.rt().listenerVolume(), 1);
}

TEST_F(MenuTest, TheLeaderboardButtonReachesTheLeaderboardManager) {
  launch();
  openMenu();
  tapPopup("openLeaderBoard");
  w.t.run(0.6);
  EXPECT_EQ(w.logCount("(Pemberhook) Signed in!"), 1) << "signed out: the request signs in";
}

TEST_F(MenuTest, ASecondOpeningIsANewCopyThatReadsTheSettingsAfresh) {
  w.rt().store().setText(profile::kSoundStatus, "on");
  launch();
  Object& first = openMenu();
  w.rt().store().setText(profile::kSoundStatus, "off");
  // The first popup is not closed before this, so two copies exist at once and menuPage now refers
  // to the second.
  Object& second = openMenu();
  EXPECT_NE(&first, &second);
  // The first copy still shows the value it read when it opened. A later change in the store does
  // not reach an open popup.
  EXPECT_TRUE(first.findPath("menuPanel/soundOn")->shownSelf());
  EXPECT_TRUE(second.findPath("menuPanel/soundOff")->shownSelf());
}

// soundManager ----------------------------------------------------------------------------------

struct PlayCase {
  // A pointer to one of the sound manager's play methods, so a single test body can call each of
  // them.
  void (soundManager::*play)();
  const char* source;
};

class SoundPlayTest : public MenuTest, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(SoundPlayTest, EachOperationPlaysItsOneSource) {
  launch();
  auto& sm = w.component<soundManager>("soundManager");
  (sm.*(GetParam().play))();
  // Checks every source, not just the expected one: its count must be 1 and the others 0, which
  // catches a method that plays the wrong sound or an additional one.
  for (auto& child : w.find("soundManager").children())
    EXPECT_EQ(child->sound().plays, child->name() == GetParam().source ? 1 : 0) << child->name();
  // The audio back end must have received one play in total, so the count on the source was really
  // passed on.
  EXPECT_EQ(w.t.audio->plays, 1);
}

// The source names are compared with the child objects' names as they are built, so the spelling
// has to match exactly, as in winCoundEndSound.
INSTANTIATE_TEST_SUITE_P(
    Operations, SoundPlayTest,
    ::testing::Values(PlayCase{&soundManager::playSpinSound, "spinSound"},
                      PlayCase{&soundManager::playReelEndSound, "spinStopSound"},
                      PlayCase{&soundManager::playLandSound, "landSound"},
                      PlayCase{&soundManager::playFastSpinSound, "fastSpinSound"},
                      PlayCase{&soundManager::playWinCountSound, "winCountSound"},
                      PlayCase{&soundManager::playWinCountEndSound, "winCoundEndSound"},
                      PlayCase{&soundManager::playSpinWheelSound, "wheelSpinSound"},
                      PlayCase{&soundManager::playSpinWheelEndSound, "wheelSpinEndSound"},
                      PlayCase{&soundManager::playNudgeSound, "nudgeSound"}));

TEST_F(MenuTest, MuteAndUnmuteWriteTheSettingAndTouchNoButton) {
  launch();
  auto& sm = w.component<soundManager>("soundManager");
  sm.turnOffSound();
  EXPECT_EQ(w.rt().listenerVolume(), 0);
  EXPECT_EQ(stored(profile::kSoundStatus), "off");
  // A mirrored toggle would have hidden this button when the sound went off. These two methods
  // change only the volume and the setting, so both cabinet buttons stay shown as they were built.
  EXPECT_TRUE(cabSoundOn->shownSelf());
  sm.turnOnSound();
  EXPECT_EQ(w.rt().listenerVolume(), 1);
  EXPECT_EQ(stored(profile::kSoundStatus), "on");
  EXPECT_TRUE(cabSoundOff->shownSelf());
}

TEST_F(MenuTest, TheWinCountSourceLoops) {
  launch();
  // Compares every source, so winCountSound must loop and no other source may.
  for (auto& child : w.find("soundManager").children())
    EXPECT_EQ(child->sound().loop, child->name() == "winCountSound") << child->name();
}

}  // namespace
}  // namespace velmora
