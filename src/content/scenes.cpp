// Registers every scene of the game with the runtime, by name.
#include "content/scenes.h"

#include "content/machine_scene.h"
#include "content/shell_content.h"

namespace velmora {

void registerScenes(Runtime& runtime) {
  // Each scene ends with the cannot-save line, so that it is drawn over everything else.
  runtime.registerScene(std::string(kStartScene), [](Scene& s) {
    buildSplashScene(s);
    buildSaveWarning(s);
  });
  runtime.registerScene(std::string(kLobbyScene), [](Scene& s) {
    buildLobbyScene(s);
    buildSaveWarning(s);
  });
  for (int m = 1; m <= 8; ++m) {
    runtime.registerScene("machine" + std::to_string(m), [m](Scene& s) {
      buildMachineScene(s, m);
      buildSaveWarning(s);
    });
  }
}

}  // namespace velmora
