// The coin shower: twenty coins that rise over the screen one after another and are removed.
#pragma once

#include <cstdint>
#include <string>

#include "platform/component.h"

namespace velmora {

class coinManager : public Component {
 public:
  Prefab coin;  // the coin that is copied; its local position is every coin's starting point

  static constexpr int kCoinsPerShower = 20;

  void createCoinAnim();
  void killCoin(std::string coinName);

  // The number the next coin's name gets (tests).
  std::int32_t nextCoinNumber() const { return coinNumber_; }

 private:
  std::int32_t coinNumber_ = 0;
};

}  // namespace velmora
