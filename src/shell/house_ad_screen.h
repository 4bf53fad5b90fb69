// The house ads on screen: the advertising layer's full-screen interstitial and rewarded video.
//
// The advertising layer decides when an ad shows and closes (its modes, ads.h); this component
// only shows what is showing, over everything else in the scene, and hands the player's close
// to the layer. While an ad shows it takes every key and every press on its backdrop; the back
// key and its X close it (a video closed early pays no reward, as the layer decides).
#pragma once

#include "platform/component.h"

namespace velmora {

class AdNetwork;

class houseAdScreen : public Component {
 public:
  Object* interstitial = nullptr;  // full-screen page: the game's own machines and hourly bonus
  Object* interCountdown = nullptr;
  Object* video = nullptr;  // full-screen page with the reward it brings
  Object* videoBar = nullptr;  // its horizontal scale is the part played
  Object* videoCountdown = nullptr;

  void start() override;
  void update() override;
  bool updateDue() const override;  // when a page is to show or to hide
  bool onKey(const KeyEvent& key) override;
  // The X of either page.
  void closeAd();

 private:
  bool showing() const;
  // The usual frame: no page up and none asked for.
  bool quiet() const;
  // Writes a countdown's text for `left` whole seconds (-1: none) unless it already shows them.
  static void showCountdown(Object& text, int& shownLeft, int left, const char* what);

  AdNetwork* net_ = nullptr;  // the runtime's, which outlives every scene
  // The seconds each countdown's text shows; none written yet.
  static constexpr int kNotWritten = -2;
  int interLeft_ = kNotWritten;
  int videoLeft_ = kNotWritten;
};

}  // namespace velmora
