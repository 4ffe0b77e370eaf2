/*
 * Turns anchors, pivot, size and anchored position into a rectangle and a Transform position, and
 * back again when the Transform was moved directly. parentRect() supplies the frame,
 * AnchorReference() the point the offset is measured from, and ApplyIn() writes their sum to the
 * Transform. _written and _synced remember that write; Reconcile() must run before the offset is
 * read or applied, or a move made through the Transform would be lost. For an object holding a
 * root Canvas, rect() and ApplyIn() defer to that Canvas.
 */
#include "engine/ui/RectLayout.h"

#include "engine/ui/Canvas.h"

namespace engine {
namespace {
Canvas* RootCanvasOn(const SceneObject& object) {
    Canvas* canvas = object.Get<Canvas>();
    return canvas && canvas->isRoot() ? canvas : nullptr;
}

// Parents first, so that each element is placed inside an up-to-date parent.
void ApplyChain(SceneObject& object) {
    if (SceneObject* parent = object.parent(); parent && IsUiElement(*parent)) {
        ApplyChain(*parent);
    }
    if (RectLayout* layout = object.Get<RectLayout>()) {
        layout->Apply();
    } else if (Canvas* canvas = RootCanvasOn(object)) {
        canvas->ApplyTransform();
    }
}
} // namespace

void RectLayout::Describe(Schema<RectLayout>& s) {
    s.Field("anchorMin", &RectLayout::anchorMin)
        .Doc("Lower-left anchor as a share of the parent's rectangle");
    s.Field("anchorMax", &RectLayout::anchorMax)
        .Doc("Upper-right anchor as a share of the parent's rectangle");
    s.Field("pivot", &RectLayout::pivot)
        .Doc("Point of the rectangle (0 to 1) that anchoredPosition places and scale and rotation "
             "turn about");
    s.Field("anchoredPosition", &RectLayout::_anchoredPosition)
        .Doc("Pivot's offset from the anchors, reference pixels");
    s.Field("sizeDelta", &RectLayout::sizeDelta)
        .Doc("The rectangle's size minus the anchors' span of the parent, reference pixels");
}

UiRect RectLayout::parentRect() const {
    UiRect r;
    const SceneObject* parent = object().parent();
    if (parent && UiRectOf(*parent, r)) {
        return r;
    }
    return {};
}

UiRect RectLayout::RectIn(const UiRect& parent) const {
    // Anchors 0 and 1 in a parent 1080 wide with a sizeDelta of -40 give a width of 1040; a pivot
    // of 0.5 then puts min at -520.
    const Vec2 size = (anchorMax - anchorMin) * parent.size + sizeDelta;
    return UiRect{-pivot * size, size};
}

UiRect RectLayout::rect() const {
    if (const Canvas* canvas = RootCanvasOn(object())) {
        return canvas->rect();
    }
    return RectIn(parentRect());
}

Vec2 RectLayout::AnchorReference(const UiRect& parent) const {
    const Vec2 low = parent.At(anchorMin);
    const Vec2 high = parent.At(anchorMax);
    // With the anchors apart, the pivot picks the point between them: 0 and 1080 with pivot 0.25
    // give 270.
    return low + (high - low) * pivot;
}

void RectLayout::Reconcile(const UiRect& parent) const {
    if (!_synced) {
        return; // nothing written yet: the anchored position is the truth
    }
    const Vec2 local(transform().localPosition());
    if (local != _written) {
        // Someone moved the Transform itself (a reparent keeping the world position, a tween
        // of the position): the anchored position follows it.
        _anchoredPosition = local - AnchorReference(parent);
        // Without this, the same move would be converted again after the parent's rectangle
        // changes, and the element would stop following its parent.
        _written = local;
    }
}

Vec2 RectLayout::anchoredPosition() const {
    Reconcile(parentRect());
    return _anchoredPosition;
}

void RectLayout::SetAnchoredPosition(Vec2 position) {
    _anchoredPosition = position;
    _synced = false; // this value wins over any earlier move of the Transform
    ApplyIn(parentRect());
}

void RectLayout::SetSize(Vec2 size) {
    // The Transform needs no update, since its position depends on the anchors and pivot but not
    // on sizeDelta.
    sizeDelta = size - (anchorMax - anchorMin) * parentRect().size;
}

void RectLayout::ApplyIn(const UiRect& parent) {
    if (Canvas* canvas = RootCanvasOn(object())) {
        canvas->ApplyTransform();
        return;
    }
    Reconcile(parent);
    const Vec2 target = AnchorReference(parent) + _anchoredPosition;
    Transform& t = transform();
    const Vec3 local = t.localPosition();
    // Writes only on a real change or when nothing is synced; z is kept because layout decides x
    // and y alone.
    if (!_synced || Vec2(local) != target) {
        t.SetLocalPosition(Vec3(target, local.z));
    }
    _written = target;
    _synced = true;
}

void RectLayout::Apply() {
    ApplyIn(parentRect());
}

void RectLayout::GetWorldCorners(Vec2 corners[4]) const {
    // Ancestors must be placed before localToWorld() is read, or the corners could reflect an old
    // layout.
    ApplyChain(object());
    const UiRect r = rect();
    const Mat4& m = transform().localToWorld();
    const Vec2 local[4] = {r.min, {r.min.x, r.max().y}, r.max(), {r.max().x, r.min.y}};
    for (int i = 0; i < 4; ++i) {
        corners[i] = Vec2(m * Vec4(local[i], 0, 1));
    }
}

void RectLayout::OnCopiedFrom(const Component& source) {
    // Read through the accessor, so a pending move of the source's Transform is included.
    _anchoredPosition = static_cast<const RectLayout&>(source).anchoredPosition();
    _synced = false;
}

} // namespace engine
