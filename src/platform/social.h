// Our social layer, standing where the social network's SDK would: initialised once, nothing more.
#pragma once

namespace velmora {

// The game initialises it at start-up when it is not initialised yet and uses it for nothing else.
class Social {
 public:
  bool isInitialized() const { return initialized_; }
  // Takes no callbacks: the game passes none. A repeated call changes nothing.
  void init();
  int initCalls() const { return initCalls_; }

 private:
  bool initialized_ = false;
  int initCalls_ = 0;
};

}  // namespace velmora
