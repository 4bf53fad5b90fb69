// The object tree and the frame: shown states, lifecycle hooks, deferred destruction, scene ends.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/component.h"
#include "platform/scene.h"
#include "test_runtime.h"

namespace velmora {
namespace {

// Drives a small object tree through the test runtime and reads the order of lifecycle hooks from
// one shared log. The fixture builds a scene with object a and its child b, whose components
// append "tag:hook" entries; the tests then change the tree, run frames and compare the log or the
// tree itself. The hooks write through their log pointer unchecked, so it must be set before the
// first hook runs. Some changes act at once, such as showing an object again, while destruction,
// queued focus and the scene change are checked after a frame.
struct Hooks : Component {
  std::vector<std::string>* calls = nullptr;
  std::string tag;
  void onShown() override { calls->push_back(tag + ":shown"); }
  void start() override { calls->push_back(tag + ":start"); }
  void update() override { calls->push_back(tag + ":update"); }
  void onFocus(bool f) override { calls->push_back(tag + (f ? ":focus" : ":blur")); }
};

struct SceneTest : ::testing::Test {
  testing::TestRuntime t;
  std::vector<std::string> calls;
  Object* a = nullptr;
  Object* b = nullptr;
  void SetUp() override {
    // The builder hands its objects out through a and b; loadSceneNow below runs it before
    // returning, so the tests can use both pointers straight away.
    t.rt().registerScene("s", [this](Scene& s) {
      a = &s.root().addChild("a");
      auto& ha = a->addComponent<Hooks>();
      ha.calls = &calls;
      ha.tag = "a";
      b = &a->addChild("b");
      auto& hb = b->addComponent<Hooks>();
      hb.calls = &calls;
      hb.tag = "b";
    });
    t.rt().registerScene("empty", [](Scene&) {});
    t.rt().loadSceneNow("s");
  }
};

// Shown and start run object by object, parent first; the updates follow as a separate pass once
// both objects have started.
TEST_F(SceneTest, FirstFrameRunsShownThenStartBeforeUpdatesInTreeOrder) {
  t.frame();
  std::vector<std::string> want{"a:shown", "a:start", "b:shown", "b:start", "a:update", "b:update"};
  EXPECT_EQ(calls, want);
}

TEST_F(SceneTest, HiddenObjectsNeitherStartNorUpdateUntilShown) {
  a->setShown(false);
  t.frame();
  EXPECT_TRUE(calls.empty());
  // Hiding a leaves b's own flag on; only its state in the hierarchy turns false.
  EXPECT_FALSE(b->shownInHierarchy());
  EXPECT_TRUE(b->shownSelf());
  a->setShown(true);
  t.frame();
  EXPECT_EQ(calls.front(), "a:shown");
}

// The shown-in-hierarchy state follows every change of a flag or a parent, deep in the tree
// too: after each step it is what a walk up the ancestors finds.
TEST(ObjectTree, ShownInHierarchyFollowsFlagsAndParentsAtEveryDepth) {
  auto root = std::make_shared<Object>("root");
  Object& a = root->addChild("a");
  Object& b = a.addChild("b");
  Object& c = b.addChild("c");
  ObjectPtr loose = std::make_shared<Object>("loose");
  Object& looseChild = loose->addChild("looseChild");
  // Works the expected state out afresh from the flags, so a stale stored state in the object
  // cannot hide: one hidden ancestor is enough for false.
  auto walk = [](const Object& o) {
    for (const Object* p = &o; p; p = p->parent())
      if (!p->shownSelf()) return false;
    return true;
  };
  // The order matters, as each step builds on the state the earlier ones left. For example, the
  // loose child gets its own flag back while b is hidden, so it must stay hidden until "show b".
  const std::vector<std::pair<std::string, std::function<void()>>> steps = {
      {"hide a", [&] { a.setShown(false); }},
      {"hide c under hidden a", [&] { c.setShown(false); }},
      {"show a, c still hidden", [&] { a.setShown(true); }},
      {"show c", [&] { c.setShown(true); }},
      {"hide b", [&] { b.setShown(false); }},
      {"hide the loose tree's child", [&] { looseChild.setShown(false); }},
      {"adopt the loose tree under hidden b", [&] { b.adopt(loose); }},
      {"show the loose child under hidden b", [&] { looseChild.setShown(true); }},
      {"show b", [&] { b.setShown(true); }},
      {"hide root", [&] { root->setShown(false); }},
      {"show root", [&] { root->setShown(true); }},
  };
  const std::vector<const Object*> all = {root.get(), &a, &b, &c, loose.get(), &looseChild};
  for (const auto& [what, step] : steps) {
    step();
    for (const Object* o : all) EXPECT_EQ(o->shownInHierarchy(), walk(*o)) << what << ": " << o->name();
  }
  // The loop would also pass if both sides agreed on false; with every flag on again, the answer
  // must be true.
  EXPECT_TRUE(looseChild.shownInHierarchy());
}

// A child that leaves a hidden parent is shown again by its own flag alone.
TEST_F(SceneTest, AnObjectLeavingAHiddenParentIsShownByItsOwnFlag) {
  t.frame();
  a->setShown(false);
  Object& keepB = *b;
  // The shared pointer keeps b alive after the frame removes it from the tree, so its state can
  // still be read. Its old parent a is hidden all along.
  std::shared_ptr<Object> held = keepB.shared_from_this();
  b->destroy();
  t.frame();
  EXPECT_EQ(held->parent(), nullptr);
  EXPECT_TRUE(held->shownInHierarchy());
}

// No frame runs after the log is cleared, so both entries come from within setShown, parent first.
// Neither object starts a second time.
TEST_F(SceneTest, LaterShowingRunsTheShownStepAtOnce) {
  t.frame();
  calls.clear();
  a->setShown(false);
  a->setShown(true);
  std::vector<std::string> want{"a:shown", "b:shown"};
  EXPECT_EQ(calls, want);
}

TEST_F(SceneTest, DestroyTakesEffectAtTheEndOfTheFrame) {
  t.frame();
  b->destroy();
  EXPECT_EQ(a->findChild("b"), b);  // still there for the rest of this frame
  t.frame();
  EXPECT_EQ(a->findChild("b"), nullptr);
}

TEST_F(SceneTest, DestroyEndsTweensOnTheObjectWithoutCallbacks) {
  t.frame();
  bool called = false;
  TweenSpec spec;
  // A weak reference: the tween does not keep b alive.
  spec.target = b->weak_from_this();
  spec.property = TweenProperty::LocalX;
  spec.to = {100, 0, 0};
  spec.duration = 1;
  spec.onComplete = [&] { called = true; };
  t.scene().tweens().start(spec, t.rt().gameTime());
  b->destroy();
  t.frame();
  EXPECT_EQ(t.scene().tweens().activeCount(), 0u);
  // Two seconds go past the tween's one-second end, so a tween that had survived would have called
  // onComplete by now.
  t.run(2);
  EXPECT_FALSE(called);
}

TEST_F(SceneTest, SceneChangeEndsTheOldSceneWhole) {
  t.frame();
  auto before = Object::liveCount();
  // Root, a and b are alive at least, so before - 2 still leaves room for the new scene's root.
  ASSERT_GE(before, 3u);
  TweenSpec spec;
  spec.target = a->weak_from_this();
  spec.property = TweenProperty::LocalX;
  spec.to = {100, 0, 0};
  // Five seconds outlast the single frame below, so the tween cannot have ended by itself.
  spec.duration = 5;
  t.scene().tweens().start(spec, t.rt().gameTime());
  t.rt().loadScene("empty");
  t.frame();
  EXPECT_EQ(t.rt().scene()->name(), "empty");
  EXPECT_EQ(Object::liveCount(), before - 2);  // a and b went; the new root replaced the old
  EXPECT_EQ(t.scene().tweens().activeCount(), 0u);
}

TEST_F(SceneTest, FocusReachesEveryComponent) {
  t.frame();
  calls.clear();
  // The focus change is delivered in the next frame, ahead of its updates: the first two entries
  // are the blurs, in tree order.
  t.rt().queueFocus(false);
  t.frame();
  EXPECT_EQ(calls[0], "a:blur");
  EXPECT_EQ(calls[1], "b:blur");
}

TEST_F(SceneTest, FindTakesShownObjectsFirstAndPaths) {
  // The hidden object is added first, so a search that took the first match in tree order would
  // return the wrong one.
  Object& hidden = t.scene().root().addChild("dup");
  hidden.setShown(false);
  Object& shown = t.scene().root().addChild("dup");
  EXPECT_EQ(t.scene().find("dup"), &shown);
  EXPECT_EQ(t.scene().find("a/b"), b);
  EXPECT_EQ(t.scene().find("a/missing"), nullptr);
}

TEST_F(SceneTest, CopiesOfStoredObjectsStartInTheNextFrame) {
  t.frame();
  calls.clear();
  // The prefab is a function that builds a fresh object. It sets the log pointer itself, before
  // any hook of the copy can run.
  Prefab popup = [this](Scene& s) {
    ObjectPtr o = s.makeObject("popup");
    auto& h = o->addComponent<Hooks>();
    h.calls = &calls;
    h.tag = "popup";
    return o;
  };
  Object& copy = t.scene().instantiate(popup, *a);
  EXPECT_EQ(copy.parent(), a);
  // Even under a shown parent, instantiate runs no hook; shown and start wait for the next frame
  // and come before its updates.
  EXPECT_TRUE(calls.empty());
  t.frame();
  EXPECT_EQ(calls[0], "popup:shown");
  EXPECT_EQ(calls[1], "popup:start");
}

// Components without a per-frame step leave the frame's list; those with one keep their tree
// order through hiding, showing and additions around them.
TEST_F(SceneTest, UpdatesKeepTreeOrderAmongComponentsWithoutThem) {
  struct Plain : Component {};
  a->addComponent<Plain>();
  b->addChild("quiet").addComponent<Plain>();
  t.frame();
  t.frame();
  // Drops the startup entries, so the next comparison shows only what hiding b changes.
  calls.clear();
  b->setShown(false);
  t.frame();
  EXPECT_EQ(calls, std::vector<std::string>{"a:update"});
  calls.clear();
  b->setShown(true);
  Object& c = a->addChild("c");
  c.addComponent<Plain>();
  auto& hc = c.addComponent<Hooks>();
  hc.calls = &calls;
  hc.tag = "c";
  t.frame();
  t.frame();
  // b:shown comes from setShown itself, before either frame. The first frame adds c:shown and
  // c:start ahead of its three updates, and the second has updates alone. b started earlier, so it
  // has no second start.
  std::vector<std::string> want{"b:shown",  "c:shown",  "c:start",  "a:update", "b:update",
                                "c:update", "a:update", "b:update", "c:update"};
  EXPECT_EQ(calls, want);
}

}  // namespace
}  // namespace velmora
