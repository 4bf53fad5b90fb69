// The advertising layer: requests, their delayed answers by mode, and the house ads' screen state.
#include "platform/ads.h"

#include <algorithm>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "platform/runtime.h"

namespace velmora {

namespace {
// Clocks are sums of float frame lengths; an answer due within this much of a frame is due.
constexpr double kDueSlack = 1e-9;
}  // namespace

AdAnswerMode parseAdAnswerMode(std::string_view word) {
  if (word == "fill") return AdAnswerMode::Fill;
  if (word == "fail") return AdAnswerMode::Fail;
  if (word == "manual") return AdAnswerMode::Manual;
  // Matching is exact and case-sensitive, so "Fill" or an empty word ends here too. The view is
  // turned into a std::string so that it can be joined to the message.
  throw std::invalid_argument("unknown ad answer mode \"" + std::string(word) + "\" (fill, fail or manual)");
}

std::string_view adAnswerModeName(AdAnswerMode mode) {
  switch (mode) {
    case AdAnswerMode::Fill: return "fill";
    case AdAnswerMode::Fail: return "fail";
    case AdAnswerMode::Manual: return "manual";
  }
  // Reached only by a value outside the three enumerators, since every named mode returns from the
  // switch.
  return "fill";
}

// --- the shared rewarded video -------------------------------------------------------------

void RewardedVideo::load(const std::string& adUnitId) { network_.loadVideo(adUnitId); }
// Turns false as soon as the video is shown, and can be true again during that showing once a
// further load is answered.
bool RewardedVideo::isLoaded() const { return network_.videoState_.loaded; }
void RewardedVideo::show() { network_.showVideo(); }
void RewardedVideo::onRewarded(const void* owner, AdHandler h) { network_.add(network_.videoState_.onRewarded, owner, std::move(h)); }
void RewardedVideo::onClosed(const void* owner, AdHandler h) { network_.add(network_.videoState_.onClosed, owner, std::move(h)); }
void RewardedVideo::onFailedToLoad(const void* owner, AdHandler h) { network_.add(network_.videoState_.onFailed, owner, std::move(h)); }

// --- the network ------------------------------------------------------------------------------

AdNetwork::AdNetwork(AdAnswerMode mode, AdTiming timing) : mode_(mode), timing_(timing), video_(*this) {}

AdNetwork::~AdNetwork() = default;

std::shared_ptr<AdNetwork> AdNetwork::install(Runtime& runtime, AdAnswerMode mode, AdTiming timing) {
  auto net = std::make_shared<AdNetwork>(mode, timing);
  // Requests made before the first pump are timed from this clock. Installed at game time 100, a
  // load made at once is due at 100.5 with the default delay, not at 0.5.
  net->now_ = runtime.gameTime();
  // The log closure keeps a plain pointer, so the runtime has to outlive every event that this
  // layer logs.
  Runtime* rt = &runtime;
  net->setLog([rt](const std::string& line) { rt->writeLog(line); });
  runtime.provide<AdNetwork>(net);
  // Pumped while the runtime still provides it. Single thread: nothing frees it between the
  // check and the call, so a test of the count stands in for a lock() (two atomic operations)
  // in each of the two calls of every frame.
  std::weak_ptr<AdNetwork> weak = net;
  // The closures hold a weak reference beside this plain pointer, so the pump does not keep the
  // layer alive after its owners let it go. The pointer may be used only after the expiry check.
  AdNetwork* raw = net.get();
  runtime.addServicePump(
      // Most frames nothing is pending: the time is noted without a call.
      [weak, raw](const Clocks& clocks) {
        if (weak.expired()) return;
        if (raw->pending_.empty())
          raw->now_ = clocks.game;
        else
          raw->pump(clocks.game);
      },
      [weak, raw](const Clocks&) {
        // Expiry is tested first because the short circuit keeps `raw` untouched once the layer is
        // gone. Infinity means that no event is waited for.
        return weak.expired() || raw->pending_.empty() ? std::numeric_limits<double>::infinity() : raw->nextDueTime();
      });
  return net;
}

void AdNetwork::initialize(const std::string& appId) {
  appId_ = appId;
  initialized_ = true;
}

void AdNetwork::note(const std::string& line) {
  if (log_) log_(line);
}

void AdNetwork::add(Handlers& list, const void* owner, AdHandler handler) {
  // Empty handlers are never stored, which lets call() invoke each registration without testing
  // it.
  if (!handler) return;
  // One counter numbers handles, registrations, request and showing stamps and the order of
  // pending events. It starts at 1, which leaves 0 free to mean "none".
  std::uint64_t id = nextId_++;
  list.push_back({id, owner, std::move(handler)});
  live_.insert(id);
}

void AdNetwork::forget(const Handlers& list) {
  // Only the live ids go; the list itself is left to the caller, which erases its holder next. A
  // copy of the list that call() is running skips these handlers from here on.
  for (auto& r : list) live_.erase(r.id);
}

AdNetwork::Banner& AdNetwork::banner(AdHandle h) {
  auto it = banners_.find(h);
  if (it == banners_.end()) throw std::invalid_argument("ad: no banner " + std::to_string(h));
  // The reference points into a std::map, so creating or destroying other banners leaves it valid;
  // only erasing this one ends it.
  return it->second;
}

AdNetwork::Interstitial& AdNetwork::inter(AdHandle h) {
  auto it = inters_.find(h);
  if (it == inters_.end()) throw std::invalid_argument("ad: no interstitial " + std::to_string(h));
  return it->second;
}

void AdNetwork::schedule(double delay, Target target, AdHandle handle, Event event, std::uint64_t stamp,
                         bool automatic) {
  // The due time counts from the last pump, not from the moment of the call. The growing order
  // number settles equal due times in favour of the event scheduled first.
  pending_.push_back({now_ + delay, nextId_++, target, handle, event, stamp, automatic});
}

void AdNetwork::answerByMode(Target target, AdHandle handle, std::uint64_t stamp) {
  // Counts accepted requests in every mode; a load refused by its caller's guard never gets here.
  // The mode is read now, so a later setMode() does not alter an answer already scheduled.
  ++requests_;
  switch (mode_) {
    case AdAnswerMode::Fill: schedule(timing_.answerDelay, target, handle, Event::Loaded, stamp); break;
    case AdAnswerMode::Fail: schedule(timing_.answerDelay, target, handle, Event::Failed, stamp); break;
    case AdAnswerMode::Manual: break;
  }
}

// Banners ------------------------------------------------------------------------------------

AdHandle AdNetwork::createBanner(const std::string& adUnitId, BannerSize, AdPosition position) {
  AdHandle h = nextId_++;
  Banner b;
  b.adUnitId = adUnitId;
  b.position = position;
  banners_.emplace(h, std::move(b));
  return h;
}

void AdNetwork::onBannerLoaded(AdHandle h, const void* owner, AdHandler handler) { add(banner(h).onLoaded, owner, std::move(handler)); }
void AdNetwork::onBannerFailedToLoad(AdHandle h, const void* owner, AdHandler handler) {
  add(banner(h).onFailed, owner, std::move(handler));
}

void AdNetwork::loadBanner(AdHandle h) {
  Banner& b = banner(h);
  // A fresh stamp is what replaces an older request: its pending answers stay queued, but
  // deliver() drops them because their stamp no longer matches.
  b.openRequest = nextId_++;
  // Scheduled before the deadline, so it wins when both fall due together. With the default times
  // in Fill mode, a load at 10.0 is answered at 10.5, and the failure queued for 12.0 then finds
  // no open request.
  answerByMode(Target::Banner, h, b.openRequest);
  // Whatever the mode, the request ends by this deadline; an earlier answer makes it stale.
  schedule(timing_.bannerDeadline, Target::Banner, h, Event::Failed, b.openRequest);
}

void AdNetwork::destroyBanner(AdHandle h) {
  Banner& b = banner(h);  // throws for a banner that is not there
  // The registrations must end before the banner is erased: if a handler of this banner makes this
  // call, the copy that call() is running would otherwise go on to the remaining ones.
  forget(b.onLoaded);
  forget(b.onFailed);
  // A banner that never loaded is not part of screen(), so its going leaves the cached state
  // right.
  if (b.loaded) shownChanged_ = true;
  banners_.erase(h);
}

// Interstitials ------------------------------------------------------------------------------

AdHandle AdNetwork::createInterstitial(const std::string& adUnitId) {
  AdHandle h = nextId_++;
  Interstitial i;
  i.adUnitId = adUnitId;
  inters_.emplace(h, std::move(i));
  return h;
}

void AdNetwork::onInterstitialLoaded(AdHandle h, const void* owner, AdHandler handler) { add(inter(h).onLoaded, owner, std::move(handler)); }
void AdNetwork::onInterstitialFailedToLoad(AdHandle h, const void* owner, AdHandler handler) {
  add(inter(h).onFailed, owner, std::move(handler));
}
void AdNetwork::onInterstitialClosed(AdHandle h, const void* owner, AdHandler handler) { add(inter(h).onClosed, owner, std::move(handler)); }

void AdNetwork::loadInterstitial(AdHandle h) {
  Interstitial& i = inter(h);
  // A failed request sets none of these flags, so the same interstitial may be loaded again after
  // a failure. Once shown, `spent` rules out another load for good.
  if (i.loading || i.loaded || i.showing || i.spent) return;
  i.loading = true;
  i.openRequest = nextId_++;
  answerByMode(Target::Interstitial, h, i.openRequest);
}

bool AdNetwork::interstitialLoaded(AdHandle h) const {
  auto it = inters_.find(h);
  return it != inters_.end() && it->second.loaded;
}

void AdNetwork::showInterstitial(AdHandle h) {
  Interstitial& i = inter(h);
  if (!i.loaded) return;
  i.loaded = false;
  i.showing = true;
  shownChanged_ = true;
  i.spent = true;
  // The stamp ties a close event to this showing.
  i.shownStamp = nextId_++;
  i.shownAt = now_;
  note("ad: inter shown");
  // The mode at the time of showing decides. In the other modes the ad stays up until a script or
  // the close control ends it.
  if (mode_ == AdAnswerMode::Fill)
    schedule(timing_.interstitialLength, Target::Interstitial, h, Event::Closed, i.shownStamp, true);
}

void AdNetwork::releaseInterstitial(AdHandle h) {
  auto it = inters_.find(h);
  // Unlike the calls that go through inter(), an unknown handle is ignored, so releasing twice
  // does no harm.
  if (it == inters_.end()) return;
  it->second.released = true;
  forgetReleased();
}

void AdNetwork::forgetReleased() {
  for (auto it = inters_.begin(); it != inters_.end();) {
    // One still on screen is kept so that its close can be delivered to its handlers; deliver()
    // runs this sweep again after that.
    if (it->second.released && !it->second.showing) {
      forget(it->second.onLoaded);
      forget(it->second.onFailed);
      forget(it->second.onClosed);
      // erase() returns the next element, which is why only the other branch advances the
      // iterator.
      it = inters_.erase(it);
    } else
      ++it;
  }
}

void AdNetwork::closeInterstitial() {
  // Scheduling touches only the pending list, so the map can be walked meanwhile. A second close
  // before the pump, or the automatic one still queued, is dropped in deliver() because the ad is
  // no longer showing.
  for (auto& [h, i] : inters_)
    if (i.showing) schedule(0, Target::Interstitial, h, Event::Closed, i.shownStamp);
}

// The rewarded video ---------------------------------------------------------------------------

void AdNetwork::loadVideo(const std::string& adUnitId) {
  Video& v = videoState_;
  v.adUnitId = adUnitId;
  // One request at a time; the next video may load while one is on screen.
  if (v.loading || v.loaded) return;
  v.loading = true;
  v.openRequest = nextId_++;
  answerByMode(Target::Video, 0, v.openRequest);
}

void AdNetwork::showVideo() {
  Video& v = videoState_;
  if (!v.loaded || v.showing) return;
  // Cleared at the start of the showing, which lets loadVideo() accept a request for the next
  // video while this one plays.
  v.loaded = false;
  v.showing = true;
  v.rewardPaid = false;
  // From here a late reward for the previous video no longer matches and is dropped.
  v.shownStamp = nextId_++;
  v.shownAt = now_;
  note("ad: video shown");
  if (mode_ == AdAnswerMode::Fill) {
    // The reward is queued before the close with the same due time, so the order number delivers
    // it first. Shown at 10.0 with the default length, both arrive at 15.0, reward then close.
    schedule(timing_.videoLength, Target::Video, 0, Event::Rewarded, v.shownStamp, true);
    schedule(timing_.videoLength, Target::Video, 0, Event::Closed, v.shownStamp, true);
  }
}

void AdNetwork::closeVideo() {
  Video& v = videoState_;
  if (!v.showing) return;
  // Closed early: the reward that the end of the video would have paid never comes.
  pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                [&v](const Pending& p) { return p.automatic && p.target == Target::Video && p.stamp == v.shownStamp; }),
                 pending_.end());
  // The automatic close was removed together with the automatic reward, so the showing needs this
  // one to end. A reward queued by a script is not automatic and survives.
  schedule(0, Target::Video, 0, Event::Closed, v.shownStamp);
}

// Handlers and delivery ----------------------------------------------------------------------

void AdNetwork::removeHandlers(const void* owner) {
  auto strip = [this, owner](Handlers& list) {
    // The ids leave the live set as well as the list, so a copy that call() is running skips them
    // too.
    for (auto& r : list)
      if (r.owner == owner) live_.erase(r.id);
    list.erase(std::remove_if(list.begin(), list.end(), [owner](const Registration& r) { return r.owner == owner; }),
               list.end());
  };
  for (auto& [h, b] : banners_) {
    strip(b.onLoaded);
    strip(b.onFailed);
  }
  for (auto& [h, i] : inters_) {
    strip(i.onLoaded);
    strip(i.onFailed);
    strip(i.onClosed);
  }
  strip(videoState_.onRewarded);
  strip(videoState_.onClosed);
  strip(videoState_.onFailed);
}

void AdNetwork::call(const Handlers& list) {
  // Handlers only set flags, but a handler that removed others (or ended the object that holds
  // the list) must not run a removed one: run a copy, each only while still registered.
  Handlers copy = list;
  // Handlers added while the copy runs are not in it and first hear the next event.
  for (auto& r : copy)
    if (live_.count(r.id)) r.handler();
}

void AdNetwork::pump(double gameTime) {
  // Set before any delivery, so that requests made inside handlers are timed from this frame.
  now_ = gameTime;
  for (;;) {
    // The list is searched afresh after each delivery because handlers may add or remove events.
    // One they schedule with no delay is due at once and is delivered within this same pump.
    auto due = std::min_element(pending_.begin(), pending_.end(), [](const Pending& a, const Pending& b) {
      return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    if (due == pending_.end() || due->due > gameTime + kDueSlack) break;
    // Copied and erased before delivery: a handler may grow or shrink the list, which would
    // invalidate the iterator.
    Pending p = *due;
    pending_.erase(due);
    deliver(p);
  }
}

double AdNetwork::nextDueTime() const {
  double t = std::numeric_limits<double>::infinity();
  // Stale events count too. A banner answered after 0.5 seconds still has its deadline queued, so
  // the time returned may be one at which no handler is called.
  for (const Pending& p : pending_) t = std::min(t, p.due);
  return t;
}

void AdNetwork::deliver(const Pending& p) {
  switch (p.target) {
    case Target::Banner: {
      auto it = banners_.find(p.handle);
      if (it == banners_.end() || it->second.openRequest != p.stamp) return;  // destroyed, or answered
      Banner& b = it->second;
      // Closed before the handlers run, so a handler may call loadBanner() again without its new
      // stamp being wiped. It also makes the queued deadline stale.
      b.openRequest = 0;
      if (p.event == Event::Loaded) {
        shownChanged_ = true;
        b.loaded = true;
        note("ad: banner loaded");
        call(b.onLoaded);
      } else {
        note("ad: banner failed");
        call(b.onFailed);
      }
      return;
    }
    case Target::Interstitial: {
      auto it = inters_.find(p.handle);
      if (it == inters_.end()) return;
      Interstitial& i = it->second;
      if (p.event == Event::Closed) {
        if (!i.showing || i.shownStamp != p.stamp) return;
        // The state changes before the handlers run, so they already see the ad as gone. A handler
        // may also release this interstitial and thereby erase it, so `i` must not be used after
        // the call.
        i.showing = false;
        shownChanged_ = true;
        note("ad: inter closed");
        call(i.onClosed);
        forgetReleased();
        return;
      }
      if (!i.loading || i.openRequest != p.stamp) return;
      // Cleared first so that a failure handler can start the next load at once; the guard in
      // loadInterstitial() would otherwise ignore it.
      i.loading = false;
      i.openRequest = 0;
      if (p.event == Event::Loaded) {
        i.loaded = true;
        note("ad: inter loaded");
        call(i.onLoaded);
      } else {
        note("ad: inter failed");
        call(i.onFailed);
      }
      return;
    }
    case Target::Video: {
      Video& v = videoState_;
      if (p.event == Event::Rewarded || p.event == Event::Closed) {
        // The stamp outlives the close and changes only with the next showing, which is how a
        // reward can still be matched after the video has closed.
        if (v.shownStamp != p.stamp) return;
        if (p.event == Event::Rewarded) {
          // A network may report the reward after the close; it still counts, once.
          if (v.rewardPaid) return;
          // Marked before the handlers run, so a second reward for the same showing is dropped.
          v.rewardPaid = true;
          note("ad: video rewarded");
          call(v.onRewarded);
        } else {
          if (!v.showing) return;
          v.showing = false;
          note("ad: video closed");
          call(v.onClosed);
        }
        return;
      }
      if (!v.loading || v.openRequest != p.stamp) return;
      v.loading = false;
      v.openRequest = 0;
      if (p.event == Event::Loaded) {
        // There is no handler list for a loaded video; callers find out by asking isLoaded().
        v.loaded = true;
        note("ad: video loaded");
      } else {
        note("ad: video failed");
        call(v.onFailed);
      }
      return;
    }
  }
}

// Scripts ----------------------------------------------------------------------------------------

bool AdNetwork::handleScriptCommand(const std::string& words) {
  std::istringstream in(words);
  std::vector<std::string> w;
  for (std::string s; in >> s;) w.push_back(s);
  if (!w.empty() && w[0] == "ad") w.erase(w.begin());
  // Counted after the optional "ad" is taken off, so "ad video closed" and "video closed" both
  // pass, while "ad" alone is refused.
  if (w.size() != 2) return false;
  const std::string& what = w[0];
  const std::string& answer = w[1];
  bool any = false;
  if (what == "banner" && (answer == "loaded" || answer == "failed")) {
    Event e = answer == "loaded" ? Event::Loaded : Event::Failed;
    // The words name no handle, so every banner with an open request gets the answer. This works
    // in any mode: the scripted answer comes first and the automatic one then goes stale.
    for (auto& [h, b] : banners_)
      if (b.openRequest) {
        schedule(0, Target::Banner, h, e, b.openRequest);
        any = true;
      }
  } else if (what == "inter" && (answer == "loaded" || answer == "failed")) {
    Event e = answer == "loaded" ? Event::Loaded : Event::Failed;
    for (auto& [h, i] : inters_)
      if (i.loading) {
        schedule(0, Target::Interstitial, h, e, i.openRequest);
        any = true;
      }
  } else if (what == "inter" && answer == "closed") {
    any = std::any_of(inters_.begin(), inters_.end(), [](auto& kv) { return kv.second.showing; });
    closeInterstitial();
  } else if (what == "video" && (answer == "loaded" || answer == "failed")) {
    if (videoState_.loading) {
      schedule(0, Target::Video, 0, answer == "loaded" ? Event::Loaded : Event::Failed, videoState_.openRequest);
      any = true;
    }
  } else if (what == "video" && answer == "rewarded") {
    // The stamp is 0 until the first showing, so a reward cannot be scripted before any video was
    // shown.
    if (videoState_.shownStamp && !videoState_.rewardPaid) {
      schedule(0, Target::Video, 0, Event::Rewarded, videoState_.shownStamp);
      any = true;
    }
  } else if (what == "video" && answer == "closed") {
    any = videoState_.showing;
    closeVideo();
  } else {
    return false;
  }
  // Known words still return true when nothing was open; only this log line tells the difference.
  if (!any) note("ad: nothing open for \"" + what + " " + answer + "\"");
  return true;
}

AdNetwork::Screen AdNetwork::screen() const {
  // Polled every frame: the banners and interstitials are walked again only after one of them
  // loaded, went or was shown or closed.
  if (shownChanged_) {
    // Built from the defaults, so a banner or ad that has gone is cleared without being tracked.
    Screen s;
    // With several loaded banners the position is that of the highest handle, the one created
    // last, because the map is walked in ascending order.
    for (auto& [h, b] : banners_)
      if (b.loaded) {
        s.banner = true;
        s.bannerPosition = b.position;
      }
    for (auto& [h, i] : inters_)
      if (i.showing) {
        s.interstitial = true;
        s.interstitialShownAt = i.shownAt;
      }
    shown_ = s;
    shownChanged_ = false;
  }
  Screen s = shown_;
  // The video's fields are read live on each call, which is why its showing and closing do not
  // mark the cache as changed. Its start time keeps the last value after the video has closed, so
  // it means something only while `video` is true.
  s.video = videoState_.showing;
  s.videoShownAt = videoState_.shownAt;
  return s;
}

}  // namespace velmora
