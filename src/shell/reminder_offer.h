// The one-time offer of the play-time reminder, in the lobby, to a player whose profile predates it.
//
// A profile that was played before the reminder existed (its level is stored at launch) and holds
// no reminder setting is asked once: EVERY 15 / 30 / 60 MIN or NEVER, the back key meaning never.
// The choice is stored, so the offer does not come again; settings change it later. A new
// profile starts with the default stored (never) and meets the choice in settings.
#pragma once

#include <cstdint>

#include "platform/component.h"

namespace velmora {

class Runtime;

class reminderOffer : public Component {
 public:
  Object* popup = nullptr;  // hidden unless offered

  // Shows the popup when this launch found the offer due.
  void start() override;
  // The back key while it is open: never.
  bool onKey(const KeyEvent& key) override;
  void choose(std::int32_t minutes);
  bool open() const { return popup && popup->shownSelf(); }

  // At launch, before the first-run defaults: notes whether this profile is offered the choice.
  static void noteLaunch(Runtime& runtime);
};

}  // namespace velmora
