// Sound sources that leave the scene with their objects stop playing at once, loops included.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "content/widgets.h"
#include "test_runtime.h"

namespace velmora {
namespace {

// Remembers which sources were told to stop.
class RecordingAudio final : public AudioBackend {
 public:
  // Keeps only the source's address, one entry per call; name, loop flag and volume are ignored.
  void play(const std::string&, bool, float, const void* source) override { playing.push_back(source); }
  // Logs the call even if the source was not playing, so a needless stop shows up in the test,
  // then drops the source's entries from playing.
  void stop(const void* source) override {
    stopped.push_back(source);
    playing.erase(std::remove(playing.begin(), playing.end(), source), playing.end());
  }
  void setListenerVolume(float) override {}
  std::vector<const void*> playing, stopped;
};

// The scene builder fills these pointers. inner puts loop one level deeper than once, idle is
// never played, and elsewhere hangs from the root, outside the destroyed panel.
struct SoundStopTest : ::testing::Test {
  std::shared_ptr<RecordingAudio> audio = std::make_shared<RecordingAudio>();
  // Must stay below audio: members initialise in declaration order, and the runtime takes a copy
  // of that pointer.
  Runtime rt{RuntimeParts{std::make_shared<MemoryStore>(), std::make_shared<SeededRandom>(1),
                          std::make_shared<SettableWallClock>(), audio}};
  Object* panel = nullptr;
  Object* loop = nullptr;
  Object* once = nullptr;
  Object* idle = nullptr;
  Object* elsewhere = nullptr;

  void SetUp() override {
    rt.registerScene("s", [this](Scene& s) {
      panel = &s.root().addChild("panel");
      loop = &content::sound(panel->addChild("inner"), "spinSound", "wheelSpin", true);
      once = &content::sound(*panel, "endSound", "wheelSpinEnd", false);
      idle = &content::sound(*panel, "idleSound", "nudge", false);
      elsewhere = &content::sound(s.root(), "otherSound", "spin", true);
    });
    rt.loadSceneNow("s");
    rt.frame(1.0 / 60);
  }
};

TEST_F(SoundStopTest, DestroyingAnObjectStopsThePlayingSoundsOfItsSubtree) {
  loop->playSound();
  once->playSound();
  elsewhere->playSound();
  panel->destroy();
  EXPECT_TRUE(audio->stopped.empty()) << "the object leaves at the end of its frame";
  rt.frame(1.0 / 60);
  // The order counts: loop, then once. The pointers serve only as addresses here, since their
  // objects have left the scene.
  std::vector<const void*> expected{loop, once};
  EXPECT_EQ(audio->stopped, expected) << "only the playing sources of the destroyed subtree";
  EXPECT_EQ(audio->playing, std::vector<const void*>{elsewhere});
}

}  // namespace
}  // namespace velmora
