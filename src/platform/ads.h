// Our advertising layer in the SDK's place: banners, interstitials, the shared rewarded video.
//
// It serves the game's own house ads and answers later than the call, as an SDK answers.
//
// Timing contract:
// - Every event is delivered by pump(), which the runtime calls at the start of each frame's
//   input step (install() registers it). Nothing is ever delivered inside the call that caused
//   it, so a handler registered right after a load still hears the answer; ours are registered
//   before the load anyway.
// - A request is stamped with the game time of the last pump (the current frame's time). Its
//   answer is due `answerDelay` later and arrives in the first frame whose clock reaches that.
// - Answer modes: Fill (every request loads; a shown interstitial closes after
//   `interstitialLength`, a shown video rewards and then closes after `videoLength`), Fail
//   (every request fails), Manual (nothing answers until handleScriptCommand says so).
// - Banners, whatever the mode: a request that has had no answer `bannerDeadline` seconds after
//   its load fails then, so that a scene that waits for its banner is never trapped.
// - Handlers are tagged with an owner; removeHandlers(owner) takes every one of them back, so
//   that nothing calls into a component that has ended. Requests need neither initialize() nor
//   a registered handler to be accepted and answered.
// - Unknown handles: destroyBanner and the interstitial calls throw std::invalid_argument, as
//   an SDK call on a dead object would; loaded queries answer false.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class Runtime;

enum class AdAnswerMode { Fill, Fail, Manual };

// "fill", "fail" or "manual"; throws std::invalid_argument naming the word otherwise.
AdAnswerMode parseAdAnswerMode(std::string_view word);
std::string_view adAnswerModeName(AdAnswerMode mode);

struct AdTiming {
  double answerDelay = 0.5;         // request to loaded / failed
  double interstitialLength = 2.0;  // shown to closed (Fill)
  double videoLength = 5.0;         // shown to rewarded and closed (Fill)
  double bannerDeadline = 2.0;      // a banner request still open then fails
};

using AdHandle = std::uint64_t;  // 0: none
using AdHandler = std::function<void()>;

// The network's smart banner: the full screen width, a height the network picks.
enum class BannerSize { Smart };
enum class AdPosition { Bottom, Top };

class AdNetwork;

// The one rewarded-video object of the application, shared by every scene.
class RewardedVideo {
 public:
  void load(const std::string& adUnitId);
  bool isLoaded() const;
  // Shows a loaded video; does nothing otherwise or while one is on screen.
  void show();
  void onRewarded(const void* owner, AdHandler handler);
  void onClosed(const void* owner, AdHandler handler);
  void onFailedToLoad(const void* owner, AdHandler handler);

 private:
  friend class AdNetwork;
  explicit RewardedVideo(AdNetwork& network) : network_(network) {}
  AdNetwork& network_;
};

class AdNetwork {
 public:
  explicit AdNetwork(AdAnswerMode mode = AdAnswerMode::Fill, AdTiming timing = {});
  ~AdNetwork();
  AdNetwork(const AdNetwork&) = delete;
  AdNetwork& operator=(const AdNetwork&) = delete;

  // Creates the layer, provides it as the runtime's AdNetwork service, pumps it every frame and
  // writes its event lines ("ad: banner loaded") to the runtime's log.
  static std::shared_ptr<AdNetwork> install(Runtime& runtime, AdAnswerMode mode = AdAnswerMode::Fill,
                                            AdTiming timing = {});

  AdAnswerMode mode() const { return mode_; }
  const AdTiming& timing() const { return timing_; }
  void setMode(AdAnswerMode mode) { mode_ = mode; }
  void setLog(std::function<void(const std::string&)> log) { log_ = std::move(log); }

  // Application start-up; repeated calls only record the identifier again.
  void initialize(const std::string& appId);
  bool initialized() const { return initialized_; }
  const std::string& appId() const { return appId_; }

  // Banners.
  AdHandle createBanner(const std::string& adUnitId, BannerSize size, AdPosition position);
  void onBannerLoaded(AdHandle banner, const void* owner, AdHandler handler);
  void onBannerFailedToLoad(AdHandle banner, const void* owner, AdHandler handler);
  // Starts a request; a request still open on this banner is replaced by it.
  void loadBanner(AdHandle banner);
  // Takes the banner off the screen for good; its open request is dropped unanswered.
  void destroyBanner(AdHandle banner);

  // Interstitials: each one loads once and shows once.
  AdHandle createInterstitial(const std::string& adUnitId);
  void onInterstitialLoaded(AdHandle inter, const void* owner, AdHandler handler);
  void onInterstitialFailedToLoad(AdHandle inter, const void* owner, AdHandler handler);
  void onInterstitialClosed(AdHandle inter, const void* owner, AdHandler handler);
  void loadInterstitial(AdHandle inter);  // ignored while loading, loaded or after its showing
  bool interstitialLoaded(AdHandle inter) const;
  void showInterstitial(AdHandle inter);  // ignored unless loaded
  // The holder no longer needs it: forgotten once it is not on screen.
  void releaseInterstitial(AdHandle inter);

  RewardedVideo& rewardedVideo() { return video_; }

  // Every handler registered with this owner, on any banner, interstitial or the video.
  void removeHandlers(const void* owner);

  // Delivers every event due at gameTime, earliest first.
  void pump(double gameTime);
  // The game time at which the earliest event waiting for pump() falls due (infinity when none).
  double nextDueTime() const;

  // Script words, with or without a leading "ad ": "banner loaded", "banner failed",
  // "inter loaded", "inter failed", "inter closed", "video loaded", "video failed",
  // "video rewarded", "video closed". The answer is delivered at the next pump. Words that name
  // nothing open (no request, nothing showing) change nothing and log a line. "video rewarded"
  // also pays a video already closed without its reward (a late report). Returns false only for
  // words it does not know.
  bool handleScriptCommand(const std::string& words);

  // The house ads' close controls (window back end): close what shows, at the next pump. A
  // video closed before its reward pays none unless a script reports one.
  void closeInterstitial();
  void closeVideo();

  // What a renderer draws: a loaded banner that was not destroyed, and the full-screen ad.
  struct Screen {
    bool banner = false;
    AdPosition bannerPosition = AdPosition::Bottom;
    bool interstitial = false;
    double interstitialShownAt = 0;  // game time
    bool video = false;
    double videoShownAt = 0;  // game time
  };
  Screen screen() const;
  // Whether an interstitial or a video is up: what screen() says of them, without the copy, for
  // a page that asks every frame.
  bool pageUp() const { return videoState_.showing || (shownChanged_ ? screen().interstitial : shown_.interstitial); }

  // Counts for tests and diagnostics.
  int requestCount() const { return requests_; }
  std::size_t handlerCount() const { return live_.size(); }
  std::size_t bannerCount() const { return banners_.size(); }
  std::size_t interstitialCount() const { return inters_.size(); }

 private:
  friend class RewardedVideo;
  enum class Event { Loaded, Failed, Closed, Rewarded };
  enum class Target { Banner, Interstitial, Video };
  struct Registration {
    std::uint64_t id;
    const void* owner;
    AdHandler handler;
  };
  using Handlers = std::vector<Registration>;
  struct Banner {
    std::string adUnitId;
    AdPosition position = AdPosition::Bottom;
    bool loaded = false;
    std::uint64_t openRequest = 0;  // 0: none open
    Handlers onLoaded, onFailed;
  };
  struct Interstitial {
    std::string adUnitId;
    bool loading = false, loaded = false, showing = false, spent = false, released = false;
    std::uint64_t openRequest = 0;
    std::uint64_t shownStamp = 0;
    double shownAt = 0;
    Handlers onLoaded, onFailed, onClosed;
  };
  struct Video {
    std::string adUnitId;
    bool loading = false, loaded = false, showing = false, rewardPaid = false;
    std::uint64_t openRequest = 0;
    std::uint64_t shownStamp = 0;
    double shownAt = 0;
    Handlers onRewarded, onClosed, onFailed;
  };
  struct Pending {
    double due;
    std::uint64_t order;
    Target target;
    AdHandle handle;       // banner or interstitial; 0 for the video
    Event event;
    std::uint64_t stamp;   // the request or showing it answers; stale answers are dropped
    bool automatic;        // the end of a showing in Fill mode, not a script's or a close control's
  };

  void add(Handlers& list, const void* owner, AdHandler handler);
  void schedule(double delay, Target target, AdHandle handle, Event event, std::uint64_t stamp,
                bool automatic = false);
  // Schedules the answer that the mode gives to a request just made.
  void answerByMode(Target target, AdHandle handle, std::uint64_t stamp);
  void deliver(const Pending& p);
  void call(const Handlers& list);
  void forget(const Handlers& list);
  void note(const std::string& line);
  Banner& banner(AdHandle h);
  Interstitial& inter(AdHandle h);
  void forgetReleased();

  void loadVideo(const std::string& adUnitId);
  void showVideo();

  AdAnswerMode mode_;
  AdTiming timing_;
  std::function<void(const std::string&)> log_;
  bool initialized_ = false;
  std::string appId_;
  double now_ = 0;
  std::uint64_t nextId_ = 1;
  int requests_ = 0;
  std::map<AdHandle, Banner> banners_;
  std::map<AdHandle, Interstitial> inters_;
  // screen()'s banner and interstitial parts, worked out again after a change to them.
  mutable Screen shown_;
  mutable bool shownChanged_ = false;
  Video videoState_;
  RewardedVideo video_;
  std::vector<Pending> pending_;
  std::set<std::uint64_t> live_;  // registrations not yet removed
};

}  // namespace velmora
