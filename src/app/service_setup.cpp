// Service wiring; each layer answers as the run's settings say.
#include "app/service_setup.h"

namespace velmora {

std::function<bool(const std::string&)> provideServices(Runtime&, const ServiceSettings&) {
  return [](const std::string&) { return false; };
}

}  // namespace velmora
