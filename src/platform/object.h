// A node of a scene's object tree: name, shown flag, transform, optional widgets and components.
//
// Lifecycle contract (one line per hook; see component.h for the component side):
// - An object is shown in the hierarchy when its own shown flag and every ancestor's are set.
// - destroy() only marks the object; it leaves the tree at the end of the frame, with its
//   components, their step sequences, and the tweens that target it (ended without callbacks).
// - Objects are owned by their parent (shared_ptr); everyone else holds a weak reference
//   (ObjectRef) or a raw pointer that is valid for the life of the scene.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/math.h"

namespace velmora {

class Component;
class Scene;
class Object;

using ObjectPtr = std::shared_ptr<Object>;
using ObjectRef = std::weak_ptr<Object>;

// A picture: a sprite name that the content resolves and a colour (alpha fades it).
struct ImageWidget {
  std::string sprite;
  Color color;
};

enum class TextAlign { Left, Center, Right };

struct TextWidget {
  std::string value;
  float fontSize = 32;
  Color color{1, 1, 1, 1};
  TextAlign align = TextAlign::Center;
};

// A pressable control. Operations run in the input step of the frame, in the order bound.
struct ButtonWidget {
  bool interactable = true;
  std::vector<std::function<void()>> onClick;
  std::vector<std::function<void()>> onPointerDown;
  std::vector<std::function<void()>> onPointerUp;
};

// A sound source: a clip name resolved by the audio back end.
struct SoundWidget {
  std::string clip;
  bool loop = false;
  float volume = 1;
  bool playing = false;
  int plays = 0;  // how many times play() was called; tests read it
};

class Object : public std::enable_shared_from_this<Object> {
 public:
  explicit Object(std::string name);
  ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  std::uint64_t id() const { return id_; }
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

  Object* parent() const { return parent_; }
  Scene* scene() const { return scene_; }
  const std::vector<ObjectPtr>& children() const { return children_; }

  // Adds a new child at the end of the children (tree order), but before any child kept on top.
  Object& addChild(std::string name);
  // Adopts an object built elsewhere (a copy of a stored object), placed as addChild places.
  Object& adopt(ObjectPtr child);
  // A child kept on top stays after its siblings added later, so it is drawn over them, hit
  // first and hears keys first (the screens that services put over a scene's own popups).
  void setKeptOnTop(bool on) { keptOnTop_ = on; }
  bool keptOnTop() const { return keptOnTop_; }
  // First direct child with that name, or nullptr.
  Object* findChild(std::string_view name) const;
  // A path of names joined by "/" from this object, or nullptr.
  Object* findPath(std::string_view path) const;

  // The object's own shown flag, and whether it and all its ancestors are shown.
  bool shownSelf() const { return shown_; }
  bool shownInHierarchy() const { return shownInTree_; }
  void setShown(bool shown);

  void destroy();
  bool destroyPending() const { return destroyPending_; }

  // Transform; y points up, rotation is degrees counter-clockwise.
  Vec3 localPosition() const { return position_; }
  void setLocalPosition(Vec3 p) { position_ = p; }
  Vec3 localScale() const { return scale_; }
  void setLocalScale(Vec3 s) { scale_ = s; }
  float rotation() const { return rotation_; }
  void setRotation(float degrees) { rotation_ = degrees; }

  // Layout for renderers: size in design units (before scale), and whether children are clipped to it.
  Vec2 size() const { return size_; }
  void setSize(Vec2 s) { size_ = s; }
  bool clipsChildren() const { return clips_; }
  void setClipsChildren(bool c) { clips_ = c; }

  // Widgets. The accessor without "has" creates the widget when missing.
  bool hasImage() const { return image_ != nullptr; }
  ImageWidget& image();
  bool hasText() const { return text_ != nullptr; }
  TextWidget& text();
  void setText(std::string value) { text().value = std::move(value); }
  bool hasButton() const { return button_ != nullptr; }
  ButtonWidget& button();
  bool hasSound() const { return sound_ != nullptr; }
  SoundWidget& sound();
  // Plays or stops the sound source through the runtime's audio back end.
  void playSound();
  void stopSound();
  // Alpha of the image, or of the text when there is no image.
  float alpha() const;
  void setAlpha(float a);

  // Components, in the order added.
  template <class T, class... Args>
  T& addComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    attach(std::move(c));
    return ref;
  }
  template <class T>
  T* getComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Runs fn on this object and every descendant, parents first (tree order).
  void visit(const std::function<void(Object&)>& fn);

  static std::uint64_t liveCount();
  // Objects freed so far by this thread (every game's tree lives on one thread): while it has
  // not moved, no weak reference taken to a live object of this thread can have expired.
  static std::uint64_t freedOnThisThread() { return freedOnThisThread_; }

 private:
  static inline thread_local std::uint64_t freedOnThisThread_ = 0;
  friend class Scene;
  void attach(std::unique_ptr<Component> c);
  void setSceneRecursive(Scene* s);
  // Brings shownInTree_ up to date for this object and the descendants whose state follows it;
  // true when this object's changed. Collects the components of those that changed, if asked.
  bool refreshShownInTree(std::vector<Component*>* flipped = nullptr);
  void removeChild(Object* child);

  std::uint64_t id_;
  // What tweens write and every frame's walks read first, next to the shared count that a
  // tween's step tests: the fewest cache lines a step touches.
  Vec3 position_{};
  Vec3 scale_{1, 1, 1};
  float rotation_ = 0;
  bool shown_ = true;
  // shown_ and every ancestor's, kept up to date as flags and parents change: the per-frame
  // steps and the tween step ask for every object they touch.
  bool shownInTree_ = true;
  bool destroyPending_ = false;
  bool keptOnTop_ = false;
  Object* parent_ = nullptr;
  std::string name_;
  Scene* scene_ = nullptr;
  std::vector<ObjectPtr> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Vec2 size_{0, 0};
  bool clips_ = false;
  std::unique_ptr<ImageWidget> image_;
  std::unique_ptr<TextWidget> text_;
  std::unique_ptr<ButtonWidget> button_;
  std::unique_ptr<SoundWidget> sound_;
};

// A stored object: a recipe that builds a fresh copy (its objects and components) on demand.
using Prefab = std::function<ObjectPtr(Scene&)>;

}  // namespace velmora
