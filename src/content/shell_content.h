// Scene content of the shell: start-up and lobby scenes, settings popup, shared service objects.
#pragma once

#include "platform/scene.h"

namespace velmora {

class adManager;

// The settings popup "menu": buttons "soundOn" and "soundOff" (both toggleSound),
// "notificationOn" and "notificationOff" (both toggleNotification), "openLeaderBoard" and the
// close button "removeMenu".
Prefab menuPrefab();

// The object "soundManager" under parent, with its sound sources as children named after the
// fields ("spinSound" ... "nudgeSound", "levelUpSound" ... "epicWinSound").
Object& buildSoundManager(Scene& scene, Object& parent);

// The object "adManager" under parent with the double-win timer "videoTimer" (its text
// "timeLeftText"), hidden, and, when asked, the watch button "watchBtn" (showVideo).
Object& buildAdManager(Scene& scene, Object& parent, bool withWatchButton);

// The child "leaderboardManager" of parent, with the scene's advertising controller.
Object& buildLeaderboardManager(Scene& scene, Object& parent, adManager* ads);

// "splash": the loading bar "loadingBar" and the splash controller.
void buildSplashScene(Scene& scene);

// "lobby": the credit text, the strip "lobbyIcon" with "machine1".."machine8" on two pages,
// "nextBtn" / "previousBtn", "leaderboardBtn", the settings button "openMenu", "loadingPage",
// the rate box "ratePage" ("rateGame", "exitGame", "closeRatePage"), the level locks and the
// hourly bonus.
void buildLobbyScene(Scene& scene);

// The object "saveWarning" on top of the scene: the strip "saveWarningPanel" with the text
// "saveWarningText", hidden until the game cannot save. Every scene carries one.
void buildSaveWarning(Scene& scene);

// Design layout of the lobby's pages: the strip slides by one page width.
inline constexpr float kLobbyPageWidth = 986;
inline constexpr float kLobbyButtonSpacing = 240;

}  // namespace velmora
