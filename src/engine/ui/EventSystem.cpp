#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiPass.h"

namespace eng::EventSystem {

namespace {
// What a pressed pointer talks to: the object that took the press, the one that may be clicked,
// the one that is dragged.
struct Pointer {
    int id = 0;
    PointerEventData data;
    Ref<GameObject> down, click, drag;
};

std::vector<Pointer>& Pointers() {
    static std::vector<Pointer> p;
    return p;
}

Pointer* FindPointer(int id) {
    for (Pointer& p : Pointers())
        if (p.id == id) return &p;
    return nullptr;
}

template <class I>
bool Handles(const GameObject& go) {
    for (auto& c : go.Components())
        if (dynamic_cast<I*>(c.get()) && c->IsActiveAndEnabled()) return true;
    return false;
}

// `go` or its nearest parent with an enabled component implementing I.
template <class I>
GameObject* HandlerObject(GameObject* go) {
    for (Transform* t = go ? &go->transform() : nullptr; t; t = t->Parent())
        if (Handles<I>(t->gameObject())) return &t->gameObject();
    return nullptr;
}

// Calls `f` on every enabled component implementing I on the object, in component order (a
// control and a press-and-hold tooltip on one object both hear the press).
template <class I, class F>
void Send(const Ref<GameObject>& target, const PointerEventData& data, F&& f) {
    GameObject* go = target.Get();
    if (!go) return;
    // Listed first: a handler may add, remove or disable components.
    std::vector<Ref<Component>> handlers;
    for (auto& c : go->Components())
        if (dynamic_cast<I*>(c.get()) && c->IsActiveAndEnabled()) handlers.emplace_back(c.get());
    for (auto& r : handlers) {
        Component* c = r.Get();
        if (!c || !c->IsActiveAndEnabled()) continue;
        PointerEventData e = data;
        f(*dynamic_cast<I*>(c), e);
    }
}

template <class I>
bool Live(const Ref<GameObject>& r) {
    GameObject* go = r.Get();
    return go && Handles<I>(*go);
}
} // namespace

GameObject* Raycast(Vec2 screen) {
    static std::vector<UiPass::Item> items;
    UiPass::CollectForPointer(items);
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        Graphic* g = it->graphic;
        if (!g->raycastTarget || !it->blocksRaycasts || !g->IsActiveAndEnabled()) continue;
        if (it->clipped && !it->clip.Contains(screen)) continue;
        if (g->ScreenRect().Contains(screen)) return &g->gameObject();
    }
    return nullptr;
}

bool IsPointerOverUI(Vec2 screen) { return Raycast(screen) != nullptr; }

int PressedCount() { return static_cast<int>(Pointers().size()); }

void PointerDown(int id, Vec2 screen) {
    if (FindPointer(id)) PointerUp(id, screen);
    GameObject* hit = Raycast(screen);
    Pointer p;
    p.id = id;
    p.data.pointerId = id;
    p.data.position = p.data.pressPosition = screen;
    p.down = HandlerObject<IPointerDownHandler>(hit);
    p.click = HandlerObject<IPointerClickHandler>(hit);
    p.drag = HandlerObject<IDragHandler>(hit);
    Pointers().push_back(p);
    Send<IPointerDownHandler>(p.down, p.data, [](IPointerDownHandler& h, PointerEventData& e) { h.OnPointerDown(e); });
}

void PointerMove(int id, Vec2 screen) {
    Pointer* p = FindPointer(id);
    if (!p) return;
    p->data.delta = screen - p->data.position;
    p->data.position = screen;
    if (!Live<IDragHandler>(p->drag)) return;
    if (!p->data.dragging && (screen - p->data.pressPosition).Magnitude() >= kDragThreshold) {
        p->data.dragging = true;
        // A press on something else than what is dragged (an item of a scroll list) ends here:
        // the item lets go at once, and the release will be no click of it.
        Ref<GameObject> down = p->down;
        if (down.Get() && !(down == p->drag)) {
            p->down = nullptr;
            p->click = nullptr;
            Send<IPointerUpHandler>(down, p->data, [](IPointerUpHandler& h, PointerEventData& e) { h.OnPointerUp(e); });
            p = FindPointer(id);  // a handler may have pressed or released pointers
            if (!p) return;
        }
        Send<IDragHandler>(p->drag, p->data, [](IDragHandler& h, PointerEventData& e) { h.OnBeginDrag(e); });
        p = FindPointer(id);
        if (!p) return;
    }
    if (p->data.dragging)
        Send<IDragHandler>(p->drag, p->data, [](IDragHandler& h, PointerEventData& e) { h.OnDrag(e); });
}

void PointerUp(int id, Vec2 screen) {
    auto& all = Pointers();
    auto it = std::find_if(all.begin(), all.end(), [id](const Pointer& p) { return p.id == id; });
    if (it == all.end()) return;
    Pointer p = *it;
    all.erase(it);
    p.data.delta = screen - p.data.position;
    p.data.position = screen;
    Send<IPointerUpHandler>(p.down, p.data, [](IPointerUpHandler& h, PointerEventData& e) { h.OnPointerUp(e); });
    if (p.data.dragging) {
        Send<IDragHandler>(p.drag, p.data, [](IDragHandler& h, PointerEventData& e) { h.OnEndDrag(e); });
        return;
    }
    // A click needs the release over the object that took the press.
    if (Live<IPointerClickHandler>(p.click) && HandlerObject<IPointerClickHandler>(Raycast(screen)) == p.click.Get())
        Send<IPointerClickHandler>(p.click, p.data,
                                   [](IPointerClickHandler& h, PointerEventData& e) { h.OnPointerClick(e); });
}

void Reset() {
    // Every pressed handler is told its pointer went up (a held stick or on-screen button lets
    // go, a drag ends), but nothing is clicked.
    std::vector<Pointer> all;
    all.swap(Pointers());
    for (Pointer& p : all) {
        Send<IPointerUpHandler>(p.down, p.data, [](IPointerUpHandler& h, PointerEventData& e) { h.OnPointerUp(e); });
        if (p.data.dragging)
            Send<IDragHandler>(p.drag, p.data, [](IDragHandler& h, PointerEventData& e) { h.OnEndDrag(e); });
    }
}

} // namespace eng::EventSystem
