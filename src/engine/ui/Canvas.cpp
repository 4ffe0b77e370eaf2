/*
 * Keeps a list of active canvases, sizes each from the current screen and hands out the root ones
 * in drawing order. Activation adds a canvas to the list and deactivation removes it; Collect
 * filters that shared list by world and root status. The scale factor feeds both the rectangle and
 * the Transform, so the two agree for the same screen.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Screen.h"

namespace engine {
namespace {
// Active canvases of every world, in the order they became active.
std::vector<Ref<Canvas>>& ActiveCanvases() {
    static std::vector<Ref<Canvas>> canvases;
    return canvases;
}

Vec2 ScreenSize() {
    const Screen& screen = Screen::Current();
    // At least one pixel a side, so the ratios and their logarithms stay finite.
    return Vec2(static_cast<float>(std::max(screen.width, 1)),
                static_cast<float>(std::max(screen.height, 1)));
}
} // namespace

void Canvas::Describe(Schema<Canvas>& s) {
    s.Field("referenceResolution", &Canvas::referenceResolution)
        .Doc("Screen size the layout is made for (1080 × 1920)");
    s.Field("match", &Canvas::match)
        .Min(0.0f)
        .Max(1.0f)
        .Doc("0 scales with the screen's width, 1 with its height, between blends");
    s.Field("sortingOrder", &Canvas::sortingOrder)
        .Doc("Canvases draw in this order, higher on top");
    s.Rule([](const Canvas& c) {
        return c.referenceResolution.x > 0 && c.referenceResolution.y > 0
                   ? std::string()
                   : std::string("referenceResolution: must be positive");
    });
}

float Canvas::ScaleFactorFor(Vec2 screen, Vec2 reference, float match) {
    if (reference.x <= 0 || reference.y <= 0 || screen.x <= 0 || screen.y <= 0) {
        return 1;
    }
    // Blending the logarithms keeps the factor symmetric: a screen twice as wide and half as
    // tall as the reference scales by 1 at match 0.5.
    const float logWidth = std::log2(screen.x / reference.x);
    const float logHeight = std::log2(screen.y / reference.y);
    // With reference 1080 × 1920, a 2160 × 1920 screen gives logarithms 1 and 0; match 0.5 blends
    // them to 0.5, a factor of about 1.41.
    return std::exp2(LerpUnclamped(logWidth, logHeight, Clamp01(match)));
}

float Canvas::scaleFactor() const {
    return ScaleFactorFor(ScreenSize(), referenceResolution, match);
}

UiRect Canvas::rect() const {
    // A 2160 × 3840 screen at factor 2 gives 1080 × 1920 units, with the lower corner at (-540,
    // -960).
    const Vec2 size = ScreenSize() / scaleFactor();
    return UiRect{-size * 0.5f, size};
}

bool Canvas::isRoot() const {
    const SceneObject* parent = object().parent();
    return !parent || !IsUiElement(*parent);
}

void Canvas::ApplyTransform() {
    const Vec2 screen = ScreenSize();
    const float s = scaleFactor();
    Transform& t = transform();
    const Vec3 position(screen * 0.5f, t.localPosition().z);
    const Vec3 scale(s, s, s);
    // Writes the pose only when something differs, so calling this each frame on a steady screen
    // leaves the Transform untouched. The z position is kept as it was.
    if (t.localPosition() != position || t.localScale() != scale ||
        t.localRotation() != IdentityRotation()) {
        t.SetLocalPose(position, IdentityRotation(), scale);
    }
}

void Canvas::Collect(const World& world, std::vector<Canvas*>& out) {
    out.clear();
    std::vector<Ref<Canvas>>& all = ActiveCanvases();
    std::erase_if(all, [](const Ref<Canvas>& r) { return !r; });
    for (const Ref<Canvas>& r : all) {
        Canvas* c = r.GetLive();
        if (!c || &c->world() != &world || !c->IsActiveAndEnabled() || !c->isRoot()) {
            continue;
        }
        // Insertion keeps ties in activation order without the buffer a stable sort takes.
        auto at = out.end();
        // Strictly greater, so an equal order stops the walk: a canvas of order 5 joining 0, 5, 8
        // lands after the 5 and before the 8.
        while (at != out.begin() && (*(at - 1))->sortingOrder > c->sortingOrder) {
            --at;
        }
        out.insert(at, c);
    }
}

void Canvas::OnActivate() {
    ActiveCanvases().push_back(Ref<Canvas>(this));
    // Placed at once, so the pose is right before the next per-frame call.
    if (isRoot()) {
        ApplyTransform();
    }
}

void Canvas::OnDeactivate() {
    std::erase_if(ActiveCanvases(), [this](const Ref<Canvas>& r) { return !r || r.Get() == this; });
}

bool IsUiElement(const SceneObject& object) {
    return object.Get<RectLayout>() != nullptr || object.Get<Canvas>() != nullptr;
}

bool UiRectOf(const SceneObject& object, UiRect& out) {
    // The root canvas is asked first, so its screen-derived rectangle wins over a layout on the
    // same object; a nested canvas uses its layout.
    if (const Canvas* canvas = object.Get<Canvas>(); canvas && canvas->isRoot()) {
        out = canvas->rect();
        return true;
    }
    if (const RectLayout* layout = object.Get<RectLayout>()) {
        out = layout->rect();
        return true;
    }
    return false;
}

} // namespace engine
