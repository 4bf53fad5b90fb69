// Script execution: input through the same queues a player's taps take, waits as frames.
#include "platform/headless/script_runner.h"

#include <cmath>

#include "platform/text_view.h"
#include "platform/wall_clock.h"

namespace velmora {

ScriptRunner::ScriptRunner(Runtime& runtime, double frameSeconds, SettableWallClock* wallClock)
    : runtime_(runtime), driver_(runtime, frameSeconds, wallClock) {}

void ScriptRunner::frame() { driver_.frame(); }

void ScriptRunner::runSeconds(double seconds) {
  // Rounds to the nearest whole frame: at 1/60 s a wait of 0.5 runs 30 frames, and 0.008 (0.48 of
  // a frame) runs none.
  const long long frames = std::llround(seconds / driver_.frameSeconds());
  if (frames > 0) driver_.run(static_cast<std::uint64_t>(frames));
}

void ScriptRunner::point(const ScriptCommand& c) {
  try {
    if (c.kind == ScriptCommand::Tap) finger_->tap(c.target);
    if (c.kind == ScriptCommand::Press) finger_->press(c.target);
    if (c.kind == ScriptCommand::Release) finger_->release(c.target);
  } catch (const FingerError& e) {
    // Adds the script line to the finger's message. The frame below is then not run, since the
    // throw leaves the method.
    throw ScriptError(c.line, e.what());
  }
  frame();
}

void ScriptRunner::run(const std::vector<ScriptCommand>& script, const ScriptHooks& hooks) {
  hooks_ = hooks;
  driver_.setAfterFrame(hooks_.afterFrame);
  if (!finger_) finger_ = std::make_unique<Finger>(runtime_, hooks_.geometry);
  for (const ScriptCommand& c : script) {
    // Checked before each command, so once a quit is requested the remaining commands are dropped
    // without an error.
    if (runtime_.quitRequested()) return;
    switch (c.kind) {
      case ScriptCommand::Tap:
      case ScriptCommand::Press:
      case ScriptCommand::Release:
        point(c);
        break;
      case ScriptCommand::Back:
        runtime_.queueBackKey();
        frame();
        break;
      case ScriptCommand::Key:
        // Takes the name as written, such as "space-up"; parseScript has already refused names
        // that parseKey does not know.
        runtime_.queueKey(c.target);
        frame();
        break;
      case ScriptCommand::Wait:
        runSeconds(c.seconds);
        break;
      case ScriptCommand::FocusLost:
      case ScriptCommand::FocusBack:
        runtime_.queueFocus(c.kind == ScriptCommand::FocusBack);
        frame();
        break;
      case ScriptCommand::Quit:
        return;
      case ScriptCommand::Service:
        // An unset hook is tested first, because calling an empty std::function throws; it is
        // reported like a command the hook refuses.
        if (!hooks_.service || !hooks_.service(c.target))
          throw ScriptError(c.line, "\"" + c.target + "\" is not known to this run");
        frame();
        break;
      case ScriptCommand::Texts: {
        // Stands in for the window's geometry when the hooks give none. Without a scene nothing is
        // logged.
        const ScreenGeometry design;
        if (Scene* scene = runtime_.scene())
          for (const std::string& line : screenTexts(scene->root(), hooks_.geometry ? *hooks_.geometry : design))
            runtime_.writeLog("texts: " + line);
        break;
      }
      case ScriptCommand::Shot: {
        if (!hooks_.shot) throw ScriptError(c.line, "shot needs the window back end");
        // The hook reports failure by a non-empty text, which stops the script at this line. No
        // frame is run for a shot.
        std::string error = hooks_.shot(c.target);
        if (!error.empty()) throw ScriptError(c.line, error);
        break;
      }
    }
  }
}

}  // namespace velmora
