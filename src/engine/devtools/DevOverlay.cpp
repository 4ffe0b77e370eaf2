/*
 * Gathers numbers about the running world and recent frames and turns them into quads laid over
 * the game's UI. CountWorld walks the object tree and asks the systems for their counts, while
 * FrameHistory keeps frame times in a ring. Compose copies the game's quads and has Draw append
 * the panel, pause note and problem box, each placed with TextWidth and filled through Rect and
 * Text. Glyphs come from the overlay's own font, whose atlas may grow during drawing, so Compose
 * compares its version before and after.
 */
#include "engine/devtools/DevOverlay.h"

#include <algorithm>
#include <cstdio>

#include "engine/physics/PhysicsSystem.h"
#include "engine/tween/TweenSystem.h"

namespace engine {
namespace {

// An object that is not live cuts off its whole subtree: neither its components nor its children
// are counted.
void CountTree(const SceneObject& object, WorldCounts& counts) {
    if (!object.IsLive()) {
        return;
    }
    ++counts.objects;
    for (const std::unique_ptr<Component>& c : object.components()) {
        counts.components += c->IsLive() ? 1 : 0;
    }
    for (int i = 0; i < object.childCount(); ++i) {
        CountTree(object.child(i), counts);
    }
}

/// The next code point of UTF-8 text (a broken byte reads as '?').
char32_t NextCodePoint(std::string_view text, size_t& at) {
    // The high bits of the first byte tell how many bytes follow: 110 one, 1110 two, 11110 three.
    // For the bytes C3 A9, C3 gives one extra byte and the value 3, and A9 adds its low six bits,
    // 41: 3 * 64 + 41 = 233, which is é.
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    int extra = lead < 0x80           ? 0
                : (lead >> 5) == 0x6  ? 1
                : (lead >> 4) == 0xE  ? 2
                : (lead >> 3) == 0x1E ? 3
                                      : -1;
    // Covers a stray byte as well as a sequence cut short by the end of the text. One byte is
    // still consumed, so the callers' loops always move forward.
    if (extra < 0 || at + static_cast<size_t>(extra) >= text.size()) {
        ++at;
        return U'?';
    }
    // The mask drops the length bits of the first byte: 0x1F for one extra byte, 0x0F for two,
    // 0x07 for three.
    char32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        code = (code << 6) | (byte(at + static_cast<size_t>(i)) & 0x3F);
    }
    at += static_cast<size_t>(extra) + 1;
    return code;
}

// Each conversion in the format must take a double, since that is what is passed; arguments the
// format does not use are ignored. Output longer than 95 characters is cut.
std::string Format(const char* format, double a, double b = 0, double c = 0, double d = 0,
                   double e = 0) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, format, a, b, c, d, e);
    return buffer;
}

const Color kPanel{0.05f, 0.06f, 0.08f, 0.85f};
const Color kProblemPanel{0.45f, 0.05f, 0.05f, 0.85f};
const Color kText{1, 1, 1, 1};
const Color kDim{0.75f, 0.8f, 0.85f, 1};
const Color kGood{0.35f, 0.85f, 0.45f, 1};
const Color kSlow{0.95f, 0.35f, 0.3f, 1};
const Color kBudget{1.0f, 0.85f, 0.25f, 1};

} // namespace

// The tween and physics systems are optional: without one, its counts stay 0.
WorldCounts CountWorld(const World& world) {
    WorldCounts counts;
    for (const SceneObject* root : world.RootObjects()) {
        CountTree(*root, counts);
    }
    counts.routines = world.runningRoutineCount();
    if (const TweenSystem* tweens = world.GetSystem<TweenSystem>()) {
        counts.tweens = tweens->activeCount();
    }
    if (const PhysicsSystem* physics = world.GetSystem<PhysicsSystem>()) {
        const PhysicsSystem::BodyActivity activity = physics->bodyActivity();
        counts.bodiesAwake = activity.awake;
        counts.bodiesAsleep = activity.asleep;
    }
    return counts;
}

// ---- FrameHistory ------------------------------------------------------------------------------

void FrameHistory::Add(double workMs, double frameSeconds) {
    // The two arrays share one index, so a slot describes the same frame in both. Once the ring is
    // full, the write at _next replaces the oldest frame.
    _work[static_cast<size_t>(_next)] = workMs;
    _seconds[static_cast<size_t>(_next)] = frameSeconds;
    _next = (_next + 1) % kFrames;
    _count = std::min(_count + 1, kFrames);
}

double FrameHistory::workMs(int i) const {
    // Before the ring is full, slot 0 is the oldest; afterwards it is the slot to be overwritten
    // next. With a full ring and _next at 5, i = 0 reads slot 5 and i = 239 reads slot (5 + 239) %
    // 240 = 4, the newest.
    const int oldest = _count < kFrames ? 0 : _next;
    return _work[static_cast<size_t>((oldest + i) % kFrames)];
}

double FrameHistory::maxWorkMs() const {
    double most = 0;
    for (int i = 0; i < _count; ++i) {
        most = std::max(most, workMs(i));
    }
    return most;
}

double FrameHistory::workPercentileMs(double p) const {
    if (_count == 0) {
        return 0;
    }
    // Sorting happens on a copy, since the ring must keep its order for the graph. A partly filled
    // ring occupies the first _count slots, so copying from the start takes just the filled ones.
    std::array<double, kFrames> sorted{};
    std::copy_n(_work.begin(), _count, sorted.begin()); // the order does not matter here
    // Adding just under 1 before truncating rounds up, yet ignores a tiny floating-point excess
    // over a whole number. With 240 frames, p = 0.99 gives 237.6, so k is 238 and index 237, the
    // third largest. The clamp keeps p = 0 on the smallest value.
    const auto k = static_cast<int>(p * _count + 0.999999);
    const int rank = std::clamp(k, 1, _count) - 1;
    // Puts the wanted rank in its sorted place without sorting the rest, which is enough to read
    // one value.
    std::nth_element(sorted.begin(), sorted.begin() + rank, sorted.begin() + _count);
    return sorted[static_cast<size_t>(rank)];
}

// Frames divided by their total time, not an average of rates: frames of 10 and 30 ms give 2 /
// 0.04 = 50. Long frames therefore weigh as much as the time they took.
double FrameHistory::framesPerSecond() const {
    double seconds = 0;
    for (int i = 0; i < _count; ++i) {
        seconds += _seconds[static_cast<size_t>(i)];
    }
    return seconds > 0 ? _count / seconds : 0;
}

// ---- DevOverlay --------------------------------------------------------------------------------

DevOverlay::DevOverlay(std::unique_ptr<Font> font) : _font(std::move(font)) {}

// Draw relies on the order: it puts the graph under the first line and dims the last one, the key
// help. A line added here makes the panel taller by itself.
std::vector<std::string> DevOverlay::Lines(const OverlayStatus& s) const {
    const WorldCounts& c = s.counts;
    std::vector<std::string> lines;
    lines.push_back(
        Format("%.0f fps   work %.1f ms (p50 %.1f  p99 %.1f  max %.1f)", history.framesPerSecond(),
               history.size() ? history.workMs(history.size() - 1) : 0.0,
               history.workPercentileMs(0.5), history.workPercentileMs(0.99), history.maxWorkMs()));
    lines.push_back("objects " + std::to_string(c.objects) + "   components " +
                    std::to_string(c.components));
    lines.push_back("tweens " + std::to_string(c.tweens) + "   routines " +
                    std::to_string(c.routines));
    lines.push_back("bodies " + std::to_string(c.bodiesAwake) + " awake, " +
                    std::to_string(c.bodiesAsleep) + " asleep");
    lines.push_back("draw calls " + std::to_string(s.drawCalls) +
                    (s.keptTriangles > 0
                         ? "   " + std::to_string(s.keptTriangles) + " triangles kept"
                         : std::string()));
    lines.push_back("level " + std::to_string(s.level) + "   template " +
                    (s.templatePath.empty() ? std::string("none") : s.templatePath));
    lines.push_back("stage " + (s.stage.empty() ? std::string("none") : s.stage));
    lines.push_back(std::string(s.paused ? "F2 resume   F3 step" : "F2 pause") +
                    "   F4 screenshot   F1 hide");
    return lines;
}

void DevOverlay::Compose(const UiDrawList& ui, const OverlayStatus& status,
                         std::span<const std::string> problems, Vec2 screen, UiDrawList& out) {
    // Whatever out held before is replaced, and the game's quads come first so that the overlay's
    // follow them in the list.
    out.quads.assign(ui.quads.begin(), ui.quads.end());
    if (!_font) {
        return;
    }
    // A glyph met for the first time may grow the atlas, which moves every earlier glyph's
    // texture coordinates: then the overlay is drawn again, with every glyph in place.
    const uint32_t version = _font->atlasVersion();
    // Marks where the overlay begins, so a second pass can cut off the first pass's quads and
    // leave the game's untouched.
    const size_t gameQuads = out.quads.size();
    Draw(status, problems, screen, out);
    if (_font->atlasVersion() != version) {
        out.quads.resize(gameQuads);
        Draw(status, problems, screen, out);
    }
}

void DevOverlay::Draw(const OverlayStatus& status, std::span<const std::string> problems,
                      Vec2 screen, UiDrawList& out) {
    // Sized for a phone-shaped window: 1 at 1280 pixels high.
    const float scale = std::max(0.5f, screen.y / 1280.0f);
    const float px = 21 * scale;
    const float line = px * 1.3f;
    const float margin = 10 * scale;
    const float pad = 8 * scale;

    // Here y grows upward: screen.y is the top edge, and rows are laid out by subtracting from it.
    float panelBottom = screen.y;
    if (visible) {
        const std::vector<std::string> lines = Lines(status);
        const float graphHeight = 70 * scale;
        const float barWidth = scale;
        // The panel is at least as wide as the 240 bars of the graph, and widens to the longest
        // line.
        float width = FrameHistory::kFrames * barWidth;
        for (const std::string& l : lines) {
            width = std::max(width, TextWidth(l, px));
        }
        // The three pads are one above the first line, half of one on each side of the graph and
        // one below the last line. A change to the pen steps below must be matched here.
        const float height = line * static_cast<float>(lines.size()) + graphHeight + pad * 3;
        const Vec2 topLeft{margin, screen.y - margin};
        panelBottom = topLeft.y - height;
        Rect(out, {topLeft.x, topLeft.y - height}, {topLeft.x + width + pad * 2, topLeft.y},
             kPanel);
        Vec2 pen{topLeft.x + pad, topLeft.y - pad};
        Text(out, lines[0], pen, px, kText);
        pen.y -= line + pad * 0.5f;

        // The graph: 0 at the bottom, twice the frame budget at the top, the budget between.
        const float graphTop = pen.y;
        const float graphBottom = graphTop - graphHeight;
        const double fullMs = kFrameBudgetMs * 2;
        for (int i = 0; i < history.size(); ++i) {
            const double ms = history.workMs(i);
            // Work is capped at twice the budget, about 33.3 ms, so a 50 ms frame fills the graph
            // without leaving it.
            const float h = static_cast<float>(std::min(ms, fullMs) / fullMs) * graphHeight;
            // Bars are aligned to the right edge, where the newest frame stands: with 60 frames
            // kept, the oldest is in column 180 and the newest in column 239.
            const float x =
                pen.x + static_cast<float>(FrameHistory::kFrames - history.size() + i) * barWidth;
            // A bar is at least scale high, so a frame with almost no work still shows. The color
            // is chosen from the uncapped time.
            Rect(out, {x, graphBottom}, {x + barWidth, graphBottom + std::max(h, scale)},
                 ms > kFrameBudgetMs ? kSlow : kGood);
        }
        const float budgetY = graphBottom + graphHeight * 0.5f;
        Rect(out, {pen.x, budgetY - scale * 0.5f},
             {pen.x + FrameHistory::kFrames * barWidth, budgetY + scale * 0.5f}, kBudget);
        Text(out, "16.7 ms",
             {pen.x + FrameHistory::kFrames * barWidth - TextWidth("16.7 ms", px * 0.7f),
              budgetY + px * 0.8f},
             px * 0.7f, kBudget);
        pen.y = graphBottom - pad * 0.5f;
        for (size_t i = 1; i < lines.size(); ++i) {
            Text(out, lines[i], pen, px, i + 1 == lines.size() ? kDim : kText);
            pen.y -= line;
        }
    }

    if (status.paused) {
        // Top middle, or under the overlay when it is up.
        const std::string note = "PAUSED   F2 resume   F3 step";
        const float w = TextWidth(note, px);
        // While the overlay is hidden the note is centered, but a note wider than the screen
        // starts at the left margin instead of beyond the edge.
        const float x = visible ? margin + pad : std::max(margin + pad, (screen.x - w) * 0.5f);
        const float top = (visible ? panelBottom : screen.y) - margin - pad;
        Rect(out, {x - pad, top - line - pad * 0.5f}, {x + w + pad, top + pad}, kPanel);
        Text(out, note, {x, top}, px, kBudget);
    }

    if (!problems.empty()) {
        // At the bottom, across the screen: what is broken, and that the last good scene runs on.
        const float width = screen.x - margin * 2 - pad * 2;
        std::vector<std::string> lines = {"Content problem: the last good scene keeps running"};
        constexpr size_t kMostLines = 12;
        for (const std::string& p : problems) {
            // Wrapped at the same size the problem lines are drawn in below; measuring at another
            // size would let them overrun the box or break too early.
            for (std::string& l : Wrap(p, px * 0.85f, width)) {
                lines.push_back(std::move(l));
            }
        }
        // With 20 lines, the heading and the first 10 problem lines stay and the closing note
        // makes 12.
        if (lines.size() > kMostLines) {
            lines.resize(kMostLines - 1);
            lines.push_back("... (all of them on stderr)");
        }
        const float height = line * 0.9f * static_cast<float>(lines.size()) + pad * 2;
        Rect(out, {margin, margin}, {screen.x - margin, margin + height}, kProblemPanel);
        Vec2 pen{margin + pad, margin + height - pad};
        for (size_t i = 0; i < lines.size(); ++i) {
            Text(out, lines[i], pen, i == 0 ? px : px * 0.85f, i == 0 ? kBudget : kText);
            pen.y -= line * 0.9f;
        }
    }
}

// Sets no texture or texture coordinates, leaving the quad's defaults. The corners run lower left,
// upper left, upper right, lower right, the order Text uses too.
void DevOverlay::Rect(UiDrawList& out, Vec2 lo, Vec2 hi, Color color) const {
    UiQuad q;
    q.corners[0] = lo;
    q.corners[1] = {lo.x, hi.y};
    q.corners[2] = hi;
    q.corners[3] = {hi.x, lo.y};
    q.color = color;
    out.quads.push_back(q);
}

// Adds up the same advances and kerning as Text, so boxes and right-aligned labels fit what is
// drawn. A change to the spacing in one belongs in the other.
float DevOverlay::TextWidth(std::string_view text, float pixels) const {
    float width = 0;
    int previous = -1;
    for (size_t at = 0; at < text.size();) {
        const int glyph = _font->GlyphIndex(NextCodePoint(text, at));
        width += (_font->Advance(glyph) + (previous >= 0 ? _font->Kerning(previous, glyph) : 0)) *
                 pixels;
        previous = glyph;
    }
    return width;
}

float DevOverlay::Text(UiDrawList& out, std::string_view text, Vec2 topLeft, float pixels,
                       Color color) {
    // Glyph boxes are measured from the baseline, which lies one ascent below the top of the line.
    Vec2 pen{topLeft.x, topLeft.y - _font->ascent() * pixels};
    int previous = -1;
    for (size_t at = 0; at < text.size();) {
        const int glyph = _font->GlyphIndex(NextCodePoint(text, at));
        if (previous >= 0) {
            pen.x += _font->Kerning(previous, glyph) * pixels;
        }
        // Asking for a glyph can add it to the atlas, so its texture coordinates are worked out
        // after this call.
        const Font::AtlasGlyph& g = _font->Glyph(glyph, pixels, false);
        // A glyph without a picture, such as a space, adds no quad but still moves the pen.
        if (g.width > 0) {
            const Vec2 lo = pen + g.boxMin * pixels;
            const Vec2 hi = pen + g.boxMax * pixels;
            const Vec2 uvLo = _font->UvOf({static_cast<float>(g.x), static_cast<float>(g.y)});
            const Vec2 uvHi = _font->UvOf(
                {static_cast<float>(g.x + g.width), static_cast<float>(g.y + g.height)});
            UiQuad q;
            q.corners[0] = lo;
            q.corners[1] = {lo.x, hi.y};
            q.corners[2] = hi;
            q.corners[3] = {hi.x, lo.y};
            q.uvs[0] = uvLo;
            q.uvs[1] = {uvLo.x, uvHi.y};
            q.uvs[2] = uvHi;
            q.uvs[3] = {uvHi.x, uvLo.y};
            // The quad points at the atlas of this overlay's font, so the font must outlive the
            // use of the list.
            q.texture = &_font->atlas();
            q.color = color;
            out.quads.push_back(q);
        }
        pen.x += _font->Advance(glyph) * pixels;
        previous = glyph;
    }
    return pen.x - topLeft.x;
}

// The spaces stay at the ends of the words, so the lines joined together give the text back. Empty
// text gives no lines.
std::vector<std::string> DevOverlay::Wrap(const std::string& text, float pixels,
                                          float width) const {
    std::vector<std::string> lines;
    std::string current;
    size_t start = 0;
    while (start < text.size()) {
        // Words, each with the space after it; a word wider than the line is cut anywhere.
        size_t end = text.find(' ', start);
        end = end == std::string::npos ? text.size() : end + 1;
        std::string word = text.substr(start, end - start);
        start = end;
        if (!current.empty() && TextWidth(current + word, pixels) > width) {
            lines.push_back(current);
            current.clear();
        }
        // Cuts off the longest piece that fits, but at least one byte, so the loop ends however
        // narrow the width is. With room for four equal letters, "abcdefghij" gives "abcd" and
        // "efgh", and "ij" stays to be joined by the next word.
        while (TextWidth(word, pixels) > width && word.size() > 1) {
            size_t cut = word.size() - 1;
            while (cut > 1 && TextWidth(word.substr(0, cut), pixels) > width) {
                --cut;
            }
            lines.push_back(word.substr(0, cut));
            word.erase(0, cut);
        }
        current += word;
    }
    if (!current.empty()) {
        lines.push_back(current);
    }
    return lines;
}

} // namespace engine
