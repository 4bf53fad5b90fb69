// Scene content of the screens the services put over a scene: the house ads and the leaderboard.
#pragma once

#include "platform/scene.h"

namespace velmora {

// The object "serviceScreens", kept on top of the scene root's children, with the hidden pages
// "houseAd" (X "closeAd", countdown "interCountdown"), "houseVideo" (X "closeVideo", bar
// "videoBar", countdown "videoCountdown") and "leaderboardScreen" (X "closeLeaderboard", rows
// "row1".."row10"). Each page covers the screen and catches every press on its backdrop.
Object& buildServiceScreens(Scene& scene);

}  // namespace velmora
