// Component base: sequence ownership and access to the scene and runtime.
#include "platform/component.h"

#include "platform/runtime.h"
#include "platform/scene.h"

namespace velmora {

Component::~Component() {
  // An unattached component has no object, and a detached object no scene, so both are tested
  // first.
  if (object_ && object_->scene()) object_->scene()->sequences().stopOwnedBy(this);
}

// Nothing is checked here: call it only once object_ is set, so not from a constructor. runtime(),
// tweens(), log() and startSequence() all come through here.
Scene& Component::scene() const { return *object_->scene(); }
Runtime& Component::runtime() const { return scene().runtime(); }
TweenEngine& Component::tweens() const { return scene().tweens(); }

SequenceHandle Component::startSequence(Sequence seq) { return scene().sequences().start(std::move(seq), this); }

void Component::stopSequence(SequenceHandle h) {
  if (h) scene().sequences().stop(h);
}

void Component::log(const std::string& line) const { runtime().writeLog(line); }

bool Component::logHeard() const { return runtime().log().listened(); }

}  // namespace velmora
