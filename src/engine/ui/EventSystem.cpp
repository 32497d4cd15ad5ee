#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiPass.h"

namespace eng::EventSystem {

namespace {
struct Pointer {
    int id = 0;
    PointerEventData data;
    Ref<Component> down, click, drag;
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

// The first enabled component implementing I on `go` or its nearest parent that has one.
template <class I>
Component* Handler(GameObject* go) {
    for (Transform* t = go ? &go->transform() : nullptr; t; t = t->Parent()) {
        for (auto& c : t->gameObject().Components())
            if (dynamic_cast<I*>(c.get()) && c->IsActiveAndEnabled()) return c.get();
    }
    return nullptr;
}

template <class I>
I* As(const Ref<Component>& r) {
    Component* c = r.Get();
    return c && c->IsActiveAndEnabled() ? dynamic_cast<I*>(c) : nullptr;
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
    p.down = Handler<IPointerDownHandler>(hit);
    p.click = Handler<IPointerClickHandler>(hit);
    p.drag = Handler<IDragHandler>(hit);
    Pointers().push_back(p);
    if (auto* h = As<IPointerDownHandler>(p.down)) {
        PointerEventData e = p.data;
        h->OnPointerDown(e);
    }
}

void PointerMove(int id, Vec2 screen) {
    Pointer* p = FindPointer(id);
    if (!p) return;
    p->data.delta = screen - p->data.position;
    p->data.position = screen;
    IDragHandler* d = As<IDragHandler>(p->drag);
    if (!d) return;
    if (!p->data.dragging && (screen - p->data.pressPosition).Magnitude() >= kDragThreshold) {
        p->data.dragging = true;
        // A press on something else than what is dragged (an item of a scroll list) ends here:
        // the item lets go at once, and the release will be no click of it.
        Ref<Component> down = p->down;
        if (down.Get() && &down.Get()->gameObject() != &p->drag.Get()->gameObject()) {
            p->down = nullptr;
            p->click = nullptr;
            if (auto* h = As<IPointerUpHandler>(down)) {
                PointerEventData e = p->data;
                h->OnPointerUp(e);
            }
            p = FindPointer(id);  // a handler may have pressed or released pointers
            if (!p) return;
        }
        if ((d = As<IDragHandler>(p->drag))) {  // the handler may have gone away
            PointerEventData e = p->data;
            d->OnBeginDrag(e);
        }
        p = FindPointer(id);
        if (!p) return;
        d = As<IDragHandler>(p->drag);
    }
    if (p->data.dragging && d) {
        PointerEventData e = p->data;
        d->OnDrag(e);
    }
}

void PointerUp(int id, Vec2 screen) {
    auto& all = Pointers();
    auto it = std::find_if(all.begin(), all.end(), [id](const Pointer& p) { return p.id == id; });
    if (it == all.end()) return;
    Pointer p = *it;
    all.erase(it);
    p.data.delta = screen - p.data.position;
    p.data.position = screen;
    PointerEventData e = p.data;
    if (auto* h = As<IPointerUpHandler>(p.down)) h->OnPointerUp(e);
    if (p.data.dragging) {
        if (auto* d = As<IDragHandler>(p.drag)) d->OnEndDrag(e);
        return;
    }
    if (auto* c = As<IPointerClickHandler>(p.click))
        if (Handler<IPointerClickHandler>(Raycast(screen)) == p.click.Get()) c->OnPointerClick(e);
}

void Reset() {
    // Every pressed handler is told its pointer went up (a held stick or on-screen button lets
    // go, a drag ends), but nothing is clicked.
    std::vector<Pointer> all;
    all.swap(Pointers());
    for (Pointer& p : all) {
        PointerEventData e = p.data;
        if (auto* h = As<IPointerUpHandler>(p.down)) h->OnPointerUp(e);
        if (p.data.dragging)
            if (auto* d = As<IDragHandler>(p.drag)) d->OnEndDrag(e);
    }
}

} // namespace eng::EventSystem
