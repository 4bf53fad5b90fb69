// The text view: a tree of what is drawn, cut into screens, each read block by block.
#include "platform/text_view.h"

#include <algorithm>
#include <memory>

#include "platform/finger.h"

namespace velmora {

namespace {

// One placed object with what it shows. Its bounds are those of the items under it.
struct Node {
  const Object* object = nullptr;
  std::string screen;        // set where a screen starts
  bool button = false;       // an operating button: a leaf whose texts are its label
  bool hasText = false;
  std::string text;
  Bounds own{};              // where its text or button is drawn
  Bounds at{};               // the union of the items under it
  bool hasItems = false;
  std::vector<std::unique_ptr<Node>> kids;
  std::vector<std::pair<Bounds, std::string>> label;
};

ButtonWidget& buttonOf(const Object& o) { return const_cast<Object&>(o).button(); }

bool operates(const Object& o) {
  if (!o.hasButton()) return false;
  const ButtonWidget& b = buttonOf(o);
  return !b.onClick.empty() || !b.onPointerDown.empty() || !b.onPointerUp.empty();
}

bool covers(const Bounds& b, const Bounds& area) {
  return b.x0 <= area.x0 && b.y0 <= area.y0 && b.x1 >= area.x1 && b.y1 >= area.y1;
}

bool shownText(const Object& o) {
  if (!o.hasText()) return false;
  const TextWidget& t = const_cast<Object&>(o).text();
  return !t.value.empty() && t.color.a > 0.01f;
}

std::string oneLine(const std::string& value) {
  std::string out;
  for (char c : value) {
    if (c == '\n') out += "\\n";
    else if (c == '\r' || c == '\t') out += ' ';
    else out += c;
  }
  return out;
}

Bounds unite(const Bounds& a, const Bounds& b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// Bounds bottom-up, leaving out what starts a screen of its own.
void measure(Node& n) {
  n.hasItems = n.button || n.hasText;
  n.at = n.own;
  for (auto& k : n.kids) {
    measure(*k);
    if (!k->screen.empty() || !k->hasItems) continue;
    n.at = n.hasItems ? unite(n.at, k->at) : k->at;
    n.hasItems = true;
  }
}

// Top to bottom by rows of things whose middles share a line, left to right within a row.
template <class T, class BoundsOf>
void readingOrder(std::vector<T>& things, BoundsOf at) {
  auto middle = [&](const T& t) { return (at(t).y0 + at(t).y1) / 2; };
  std::stable_sort(things.begin(), things.end(), [&](const T& a, const T& b) { return middle(a) < middle(b); });
  for (std::size_t first = 0; first < things.size();) {
    std::size_t end = first + 1;
    const Bounds lead = at(things[first]);
    while (end < things.size() && middle(things[end]) >= lead.y0 && middle(things[end]) <= lead.y1) ++end;
    std::stable_sort(things.begin() + static_cast<std::ptrdiff_t>(first), things.begin() + static_cast<std::ptrdiff_t>(end),
                     [&](const T& a, const T& b) { return at(a).x0 < at(b).x0; });
    first = end;
  }
}

void read(const Node& n, std::vector<std::string>& lines) {
  if (n.button) {
    std::vector<std::pair<Bounds, std::string>> label = n.label;
    readingOrder(label, [](const auto& l) { return l.first; });
    std::string text;
    for (const auto& l : label) text += (text.empty() ? "" : " ") + l.second;
    if (text.empty()) text = "(" + n.object->name() + ")";
    if (!buttonOf(*n.object).interactable) text += " (dimmed)";
    lines.push_back("button " + text);
    return;
  }
  // The node's own text reads as one more block beside its children.
  struct Block {
    const Node* node;
    bool own;
  };
  std::vector<Block> blocks;
  if (n.hasText) blocks.push_back({&n, true});
  for (const auto& k : n.kids)
    if (k->screen.empty() && k->hasItems) blocks.push_back({k.get(), false});
  readingOrder(blocks, [](const Block& b) { return b.own ? b.node->own : b.node->at; });
  for (const Block& b : blocks) {
    if (b.own) lines.push_back("text " + b.node->text);
    else read(*b.node, lines);
  }
}

void screensOf(const Node& n, std::vector<const Node*>& out) {
  if (!n.screen.empty()) out.push_back(&n);
  for (const auto& k : n.kids) screensOf(*k, out);
}

}  // namespace

std::vector<std::string> screenTexts(const Object& root, const ScreenGeometry& geometry) {
  Node top;
  std::vector<Node*> open;
  std::vector<Node*> buttons;  // the operating button each open node lies in, if any
  const Bounds area = geometry.viewport().area();
  geometry.walk(
      root,
      [&](const Object& o, const Placement&) {
        Node* node = &top;
        if (!open.empty()) {
          open.back()->kids.push_back(std::make_unique<Node>());
          node = open.back()->kids.back().get();
        }
        node->object = &o;
        Node* inButton = buttons.empty() ? nullptr : buttons.back();
        const auto drawn = geometry.drawnBounds(o);
        if (&o == &root) {
          node->screen = root.name();
        } else if (drawn && !inButton && covers(*drawn, area) &&
                   ((o.hasImage() && const_cast<Object&>(o).image().color.a > 0.05f) || o.hasButton())) {
          // A popup's shade covers the screen on the popup's behalf: the popup is the screen.
          Node* owner = node;
          if (o.name() == "shade" && open.size() >= 1 && open.back()->object == o.parent()) owner = open.back();
          if (owner->screen.empty()) owner->screen = Finger::pathOf(*owner->object);
        }
        if (drawn && shownText(o)) {
          if (inButton) {
            inButton->label.emplace_back(*drawn, oneLine(const_cast<Object&>(o).text().value));
          } else {
            node->hasText = true;
            node->text = oneLine(const_cast<Object&>(o).text().value);
            node->own = *drawn;
          }
        }
        if (drawn && !inButton && operates(o)) {
          node->button = true;
          node->own = *drawn;
          inButton = node;
        }
        open.push_back(node);
        buttons.push_back(inButton);
        return true;
      },
      [&](const Object&) {
        open.pop_back();
        buttons.pop_back();
      });
  if (!top.object) return {};
  measure(top);

  std::vector<const Node*> screens;
  screensOf(top, screens);
  std::vector<std::string> lines;
  for (auto s = screens.rbegin(); s != screens.rend(); ++s) {
    if (!(*s)->hasItems && *s != &top) continue;
    lines.push_back("screen " + (*s)->screen);
    if ((*s)->hasItems) read(**s, lines);
  }
  return lines;
}

}  // namespace velmora
