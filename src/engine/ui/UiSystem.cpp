/*
 * Turns the active canvases into a back-to-front quad list, and pointer actions into hook calls on
 * components. Both rest on one walk, VisitCanvases, which lays elements out and hands matrix,
 * alpha and raycast blocking down to children, so drawing and hit testing work from the same
 * numbers. FrameBegin lays out, replays the frame's input through Press, Move and Release, then
 * updates hover; FrameLate builds the draw list. A press borrows PointerEvent records from a pool
 * and Release returns them, so a handler must not keep a reference to one beyond that.
 */
#include "engine/ui/UiSystem.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/WorldText.h"

namespace engine {

// State of one mouse or finger, found by its id. The two record pointers do not own: `_records`
// does, and Release sets them back to null.
struct UiSystem::Pointer {
    int id = 0;
    bool touch = false;
    bool down = false;
    bool moved = false; // since the hovered element was last looked up
    bool hitUi = false; // the current press landed on the UI
    Vec2 position{0, 0};
    PointerEvent* ui = nullptr;    // the UI press while down
    PointerEvent* world = nullptr; // the 3D press while down
    Ref<SceneObject> dragTarget;
    Ref<SceneObject> hover;  // the raycast target under the pointer
    PointerEvent hoverEvent; // handed to enter/exit while no press is under way
};

namespace {

// One element on the way down a canvas.
struct Node {
    // Product of the matrices from the canvas down to this element, taking its local units to
    // screen pixels.
    Mat4 toScreen{1};
    UiRect rect;
    float alpha = 1;
    bool blocks = true;
};

Mat4 LocalMatrix(const Transform& t) {
    return glm::translate(Mat4(1), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
           glm::scale(Mat4(1), t.localScale());
}

// Alphas multiply down the tree: a group of 0.5 inside one of 0.5 draws at 0.25. Blocking can only
// be switched off on the way down, so a child group cannot restore it.
void ApplyGroup(const SceneObject& o, Node& n) {
    if (const CanvasGroup* g = o.Get<CanvasGroup>(); g && g->enabled()) {
        n.alpha *= Clamp01(g->alpha);
        n.blocks = n.blocks && g->blocksRaycasts;
    }
}

// Starts from a copy of the parent's node, so alpha and blocking are inherited before the child's
// own group is applied.
Node ChildNode(SceneObject& c, const Node& parent) {
    Node n = parent;
    if (RectLayout* layout = c.Get<RectLayout>()) {
        layout->ApplyIn(parent.rect);
        n.rect = layout->RectIn(parent.rect);
    } else {
        // Without a layout the parent's rect is not passed on; children of this object are laid
        // out against an empty one.
        n.rect = {};
    }
    // Read after ApplyIn, so that whatever the layout wrote to the Transform is in this frame's
    // matrix.
    Mat4 local = LocalMatrix(c.transform());
    if (const Button* b = c.Get<Button>(); b && b->IsActiveAndEnabled() && b->isPressed()) {
        // Only the drawing shrinks; the Transform stays the designer's (tweens drive it).
        local = local * glm::scale(Mat4(1), Vec3(b->pressedScale, b->pressedScale, 1));
    }
    // The parent's matrix goes on the left, so its rotation and scale, a pressed button's shrink
    // included, carry on to everything below.
    n.toScreen = parent.toScreen * local;
    ApplyGroup(c, n);
    return n;
}

// Depth first, parent before children and earlier siblings before later ones; this order is what
// makes the result back to front. An inactive child is skipped with its whole subtree.
template <class F> void VisitChildren(SceneObject& o, const Node& node, F& f) {
    const std::vector<Transform*>& children = o.transform().children();
    for (size_t i = 0; i < children.size(); ++i) {
        SceneObject& c = children[i]->object();
        if (!c.activeSelf() || !c.IsLive()) {
            continue;
        }
        const Node n = ChildNode(c, node);
        f(c, n);
        VisitChildren(c, n, f);
    }
}

// Every element of the world's active canvases, back to front, laying each out on the way.
template <class F> void VisitCanvases(const std::vector<Canvas*>& canvases, F&& f) {
    for (Canvas* canvas : canvases) {
        canvas->ApplyTransform();
        Node root;
        root.toScreen = canvas->transform().localToWorld();
        root.rect = canvas->rect();
        SceneObject& o = canvas->object();
        ApplyGroup(o, root);
        f(o, root);
        VisitChildren(o, root, f);
    }
}

UiElement ElementOf(const Node& n) {
    UiElement e;
    e.rect = n.rect;
    e.toScreen = n.toScreen;
    e.alpha = n.alpha;
    const Vec2 ax(n.toScreen[0]);
    const Vec2 ay(n.toScreen[1]);
    // The root of the 2D determinant is the mean scale of the two axes: 2 by 2 gives 2, and 4 by 1
    // also gives 2. Rotation leaves it unchanged, and abs covers a mirrored element.
    e.pixelScale = std::sqrt(std::abs(ax.x * ay.y - ax.y * ay.x));
    return e;
}

float Cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}

// Inside a convex quad of either winding; a quad squashed flat holds nothing.
bool InsideQuad(Vec2 p, const Vec2 (&q)[4]) {
    // The cross product of the diagonals is twice the signed area: a 10 by 10 square listed
    // clockwise gives -200. Only its size matters here.
    const float area = Cross(q[2] - q[0], q[3] - q[1]);
    if (std::abs(area) < 1e-6f) {
        return false;
    }
    bool negative = false;
    bool positive = false;
    for (int i = 0; i < 4; ++i) {
        // The sign tells on which side of the edge the point lies. For that square at the origin,
        // (5, 5) gives -50 on each edge and is inside; (15, 5) gives -150 on the left edge but 50
        // on the right one, so it is outside. A point on an edge gives 0 there and still counts as
        // inside.
        const float side = Cross(q[(i + 1) % 4] - q[i], p - q[i]);
        negative = negative || side < 0;
        positive = positive || side > 0;
    }
    return !(negative && positive);
}

// The object at or above `from` with an enabled component that overrides the hook.
SceneObject* FindListener(SceneObject* from, unsigned hook) {
    for (SceneObject* o = from; o; o = o->parent()) {
        for (const std::unique_ptr<Component>& c : o->components()) {
            if (c->IsActiveAndEnabled() && (c->type().pointerHooks & hook)) {
                return o;
            }
        }
    }
    return nullptr;
}

// Calls the hook on the target alone, without climbing to parents; callers pick the target with
// FindListener first. A target that is null, dead or inactive is silently passed over, so callers
// need not check.
void Deliver(World& world, SceneObject* target, unsigned hook,
             void (Component::*call)(PointerEvent&), PointerEvent& pointer) {
    if (!target || !target->IsLive() || !target->activeInHierarchy()) {
        return;
    }
    world.ForEachActiveComponent(*target, [&](Component& c) {
        if (c.type().pointerHooks & hook) {
            (c.*call)(pointer);
        }
    });
}

void SetPosition(PointerEvent* record, Vec2 position) {
    if (record) {
        // Added up rather than set, since several moves can arrive in one frame: from (10, 10) to
        // (15, 10) to (15, 18) leaves a delta of (5, 8). FrameBegin zeroes it.
        record->delta += position - record->position;
        record->position = position;
    }
}
} // namespace

UiSystem::UiSystem(World& world) : _world(world) {
    _drawList.quads.reserve(1024);
    _canvases.reserve(8);
    _pointers.reserve(kReservedPointers);
    _sparePointers.reserve(kReservedPointers);
    // A few fingers' records made ahead, so that the first presses allocate nothing either.
    _records.reserve(4 * kReservedPointers);
    _freeRecords.reserve(4 * kReservedPointers);
    for (size_t i = 0; i < 4; ++i) {
        // `_records` owns and `_freeRecords` merely lists what is unused. The records live on the
        // heap, so their addresses survive growth of the vector.
        _records.push_back(std::make_unique<PointerEvent>());
        _freeRecords.push_back(_records.back().get());
    }
    for (size_t i = 0; i < 2; ++i) {
        _sparePointers.push_back(std::make_unique<Pointer>());
    }
    _worldTexts.reserve(32);
}

// Defined here because destroying the Pointer records needs the complete type, which this source
// file defines.
UiSystem::~UiSystem() = default;

UiSystem::Pointer& UiSystem::PointerFor(int id, bool touch) {
    for (const std::unique_ptr<Pointer>& p : _pointers) {
        if (p->id == id) {
            p->touch = touch;
            return *p;
        }
    }
    // A lifted finger's record serves the next finger, so that a press allocates nothing.
    if (!_sparePointers.empty()) {
        std::unique_ptr<Pointer> p = std::move(_sparePointers.back());
        _sparePointers.pop_back();
        *p = Pointer{};
        p->id = id;
        p->touch = touch;
        p->hoverEvent.pointerId = id;
        _pointers.push_back(std::move(p));
        return *_pointers.back();
    }
    auto p = std::make_unique<Pointer>();
    p->id = id;
    p->touch = touch;
    p->hoverEvent.pointerId = id;
    _pointers.push_back(std::move(p));
    return *_pointers.back();
}

PointerEvent& UiSystem::NewRecord() {
    PointerEvent* record = nullptr;
    if (!_freeRecords.empty()) {
        record = _freeRecords.back();
        _freeRecords.pop_back();
    } else {
        _records.push_back(std::make_unique<PointerEvent>());
        record = _records.back().get();
    }
    *record = PointerEvent{};
    return *record;
}

// Lays the canvases out again as it searches, so the answer reflects changes made by handlers
// earlier in the frame. Alpha plays no part: a fully transparent element can be hit.
Graphic* UiSystem::RaycastUi(Vec2 screenPoint) {
    Canvas::Collect(_world, _canvases);
    Graphic* hit = nullptr;
    VisitCanvases(_canvases, [&](SceneObject& o, const Node& n) {
        Graphic* g = o.Get<Graphic>();
        if (!g || !g->raycastTarget || !n.blocks || !g->IsActiveAndEnabled()) {
            return;
        }
        const UiElement e = ElementOf(n);
        const UiRect& r = n.rect;
        // Listed in order around the outline, as InsideQuad needs; a rotated element is therefore
        // tested by its true shape, not its bounding box.
        const Vec2 corners[4] = {e.ToScreen(r.min), e.ToScreen({r.min.x, r.max().y}),
                                 e.ToScreen(r.max()), e.ToScreen({r.max().x, r.min.y})};
        if (InsideQuad(screenPoint, corners)) {
            hit = g; // later elements are drawn over earlier ones
        }
    });
    return hit;
}

void UiSystem::LayOutAll() {
    Canvas::Collect(_world, _canvases);
    // The callback is empty because the layout itself happens inside the walk.
    VisitCanvases(_canvases, [](SceneObject&, const Node&) {});
}

void UiSystem::BuildDrawList() {
    _drawList.Clear();
    Canvas::Collect(_world, _canvases);
    VisitCanvases(_canvases, [this](SceneObject& o, const Node& n) {
        // Children are still visited, but alpha is a product, so theirs is zero as well.
        if (n.alpha <= 0) {
            return;
        }
        if (Graphic* g = o.Get<Graphic>(); g && g->IsActiveAndEnabled()) {
            g->Draw(_drawList, ElementOf(n));
        }
    });
}

// Moves the hover from one element to another. With B and C both under A, going from B to C exits
// B and enters C, while A hears nothing. A null `over` sends exits only.
void UiSystem::Hover(Pointer& p, SceneObject* over) {
    SceneObject* old = p.hover.GetLive();
    if (old == over) {
        return;
    }
    // During a press, enter and exit share the press's record. Otherwise the pointer's own record
    // is used, and its position is brought up to date here because Move does not touch it.
    PointerEvent& record = p.ui ? *p.ui : p.hoverEvent;
    if (!p.ui) {
        record.position = p.position;
    }
    // Stored before any handler runs, so a handler that leads back here compares against the new
    // element.
    p.hover = Ref<SceneObject>(over);
    // Exits from the old element up to the first parent the two share, then enters likewise.
    for (SceneObject* o = old; o; o = o->parent()) {
        if (over && over->transform().IsChildOf(o->transform())) {
            break;
        }
        Deliver(_world, o, kPointerExitHook, &Component::OnPointerExit, record);
    }
    for (SceneObject* o = over; o; o = o->parent()) {
        if (old && old->transform().IsChildOf(o->transform())) {
            break;
        }
        Deliver(_world, o, kPointerEnterHook, &Component::OnPointerEnter, record);
    }
}

void UiSystem::Press(Pointer& p, Vec2 position) {
    if (p.down) {
        Release(p, position); // a lost release: end the old press first
    }
    p.down = true;
    p.position = position;

    PointerEvent& record = NewRecord();
    record.pointerId = p.id;
    record.position = record.pressPosition = position;
    record.pressed = true;
    p.ui = &record;

    Graphic* graphic = RaycastUi(position);
    SceneObject* hit = graphic ? &graphic->object() : nullptr;
    // Enter events come before the down event, and already carry the press record set above.
    Hover(p, hit);
    p.hitUi = hit != nullptr;
    if (hit) {
        record.hitObject = Ref<SceneObject>(hit);
        SceneObject* downTarget = FindListener(hit, kPointerDownHook);
        // An element that only clicks still owns the press, so that its release can click.
        record.pressObject =
            Ref<SceneObject>(downTarget ? downTarget : FindListener(hit, kPointerClickHook));
        // Looked up separately from the press target, so a button inside a draggable panel can
        // take the press while the panel takes the drag.
        p.dragTarget = Ref<SceneObject>(FindListener(hit, kPointerDragHook));
        Deliver(_world, downTarget, kPointerDownHook, &Component::OnPointerDown, record);
    } else {
        screenPressed.Invoke(record);
    }

    // The picker is asked whether or not the UI was hit, so one press can run a UI record and a
    // world record side by side.
    if (_picker) {
        if (SceneObject* target = _picker(position)) {
            PointerEvent& w = NewRecord();
            w.pointerId = p.id;
            w.position = w.pressPosition = position;
            w.pressed = true;
            w.world = true;
            w.pressObject = w.hitObject = Ref<SceneObject>(target);
            p.world = &w;
            Deliver(_world, target, kPointerDownHook, &Component::OnPointerDown, w);
        }
    }
}

void UiSystem::Move(Pointer& p, Vec2 position) {
    const bool moved = position != p.position;
    p.position = position;
    // Kept set until FrameBegin has looked up the hover; a later action without movement must not
    // clear it.
    p.moved = p.moved || moved;
    if (!moved) {
        return;
    }
    if (p.ui) {
        SetPosition(p.ui, position);
        Deliver(_world, p.dragTarget.GetLive(), kPointerDragHook, &Component::OnPointerDrag, *p.ui);
    }
    if (p.world) {
        SetPosition(p.world, position);
        Deliver(_world, p.world->pressObject.GetLive(), kPointerDragHook, &Component::OnPointerDrag,
                *p.world);
    }
}

void UiSystem::Release(Pointer& p, Vec2 position) {
    p.position = position;
    SetPosition(p.ui, position);
    SetPosition(p.world, position);
    Graphic* graphic = RaycastUi(position);
    SceneObject* hit = graphic ? &graphic->object() : nullptr;

    if (PointerEvent* record = p.ui) {
        record->pressed = false;
        SceneObject* target = record->pressObject.GetLive();
        // Up goes to the object that took the press, wherever the pointer is now; only the click
        // depends on what lies under it.
        Deliver(_world, target, kPointerUpHook, &Component::OnPointerUp, *record);
        // A click: released over the element that took the press.
        if (target && hit && FindListener(hit, kPointerClickHook) == target) {
            Deliver(_world, target, kPointerClickHook, &Component::OnPointerClick, *record);
        }
        if (!p.hitUi) {
            screenReleased.Invoke(*record);
        }
    }
    if (PointerEvent* w = p.world) {
        w->pressed = false;
        Deliver(_world, w->pressObject.GetLive(), kPointerUpHook, &Component::OnPointerUp, *w);
    }
    // Returned only after the up and click handlers have run, since the next press may overwrite a
    // free record.
    for (PointerEvent* r : {p.ui, p.world}) {
        if (r) {
            _freeRecords.push_back(r);
        }
    }
    // Cleared before Hover, which would otherwise deliver its events with a record already back in
    // the pool.
    p.ui = p.world = nullptr;
    p.down = false;
    p.hitUi = false;
    p.dragTarget.Reset();
    Hover(p, p.touch ? nullptr : hit); // a lifted finger hovers over nothing
    p.moved = false;
}

void UiSystem::FrameBegin() {
    // Done even when there is no input, so rects are current for code that runs later in the
    // frame.
    LayOutAll();
    for (const std::unique_ptr<Pointer>& p : _pointers) {
        for (PointerEvent* r : {p->ui, p->world}) {
            if (r) {
                r->delta = Vec2(0, 0);
            }
        }
    }
    if (InputSystem* input = _world.GetSystem<InputSystem>()) {
        // Replayed in order, so a down and an up within one frame still make a complete press and
        // click.
        for (const PointerAction& a : input->input().frameActions()) {
            Pointer& p = PointerFor(a.pointerId, a.touch);
            switch (a.kind) {
            case PointerAction::Kind::Down:
                Press(p, a.position);
                break;
            case PointerAction::Kind::Move:
                Move(p, a.position);
                break;
            case PointerAction::Kind::Up:
                if (p.down) {
                    Release(p, a.position);
                } else {
                    Move(p, a.position);
                }
                break;
            }
        }
    }
    // Hover follows moved pointers once per frame (a mouse may report many moves a frame).
    for (const std::unique_ptr<Pointer>& p : _pointers) {
        // A finger that is not down is left out, as Release has already ended its hover.
        if (p->moved && (p->down || !p->touch)) {
            Graphic* g = RaycastUi(p->position);
            Hover(*p, g ? &g->object() : nullptr);
        }
        p->moved = false;
    }
    // Lifted fingers go to the spares while the mouse stays, keeping its hover. After an erase the
    // next pointer slides into slot i, so i does not advance.
    for (size_t i = 0; i < _pointers.size();) {
        if (_pointers[i]->touch && !_pointers[i]->down) {
            _sparePointers.push_back(std::move(_pointers[i]));
            _pointers.erase(_pointers.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

void UiSystem::FrameLate() {
    // Text drawn this frame may grow or rebuild a font atlas, moving glyphs already placed:
    // then the frame's text is laid out once more against the new atlas.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const uint64_t changes = Font::atlasChangeCount();
        // Starts by clearing the list, so a second pass replaces the first one's quads instead of
        // adding to them.
        BuildDrawList();
        WorldText::Collect(_world, _worldTexts);
        for (WorldText* t : _worldTexts) {
            t->Refresh();
        }
        if (Font::atlasChangeCount() == changes) {
            break;
        }
    }
}

void UiSystem::SceneUnloaded() {
    for (const std::unique_ptr<Pointer>& p : _pointers) {
        // Dropped without exit events. Press records stay with their pointer, so a later Release
        // still returns them to the pool.
        p->hover.Reset();
        p->dragTarget.Reset();
    }
}

} // namespace engine
