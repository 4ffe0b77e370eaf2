// Which of a frame's draws can come from a picture of the previous frames instead of being
// drawn again. A software GL (Mesa's llvmpipe) pays for every triangle on the CPU, and scenes
// such as the trophy shelf hold tens of thousands of triangles that do not move for seconds on
// end: once the view and a set of draws have stayed the same for a while, the backend keeps
// them in an off-screen picture (colour and depth) and from then on copies it and draws only
// the rest on top.
//
// The picture holds the opaque draws that are still, the sky, the contact shadows that are
// still, and those still transparent draws that lie behind everything that moves (so that
// drawing the moving ones afterwards keeps the back-to-front order). Anything that changes in
// the picture (a draw moves, changes material, texture or mesh, or goes; the camera, the light
// or the screen size changes; something moving passes behind a kept transparent draw) drops
// it, and the frame is drawn whole until a new one is worth making.
//
// No GL here: the backend asks for a plan each frame and follows it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/render/RenderFrame.h"

namespace engine {

class StaticLayer {
public:
    /// Frames a draw (and the view) must stay the same before it goes into the picture.
    static constexpr int kStillFrames = 30;
    /// A picture is only made when it spares at least this many triangles, and at least half
    /// of the frame's: copying it (colour and depth over the whole screen) costs about as much
    /// as drawing ten thousand small lit triangles under llvmpipe, and a level's 7,000 kept
    /// were slower copied than drawn.
    static constexpr int kMinTriangles = 20000;

    enum class Mode {
        Live,    ///< draw everything; no picture
        Rebuild, ///< draw the picture's draws into the picture, then copy it and draw the rest
        Reuse,   ///< copy the picture, then draw the rest
    };
    struct Plan {
        Mode mode = Mode::Live;
        /// Per draw of the frame's lists, 1 where the draw is (or goes) in the picture.
        std::vector<uint8_t> opaque, transparent, shadows;
        int pictureTriangles = 0; ///< triangles the picture holds
    };

    /// Whether a material's look changes by itself from frame to frame (a shader that reads
    /// the time): such draws never go into the picture.
    using Animated = std::function<bool(const Material&)>;

    StaticLayer();

    /// Plans `frame`; call once per frame, before drawing it.
    const Plan& Decide(const RenderFrame& frame, const Animated& animated);

    /// Screen pixels, y up, [x0, x1) x [y0, y1).
    struct Area {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool empty() const { return x0 >= x1 || y0 >= y1; }
    };
    /// Where the draws `plan` leaves out of the picture (meshes, contact shadows, particles) can
    /// touch the screen: the only part where the picture's depth is needed. Copying the depth
    /// costs about as much as the colour, so it is copied there alone.
    static Area LiveArea(const RenderFrame& frame, const Plan& plan);
    /// Forgets the picture (the programs or the target changed).
    void Invalidate() { _valid = false; }
    bool holdsPicture() const { return _valid; }

private:
    struct ItemState {
        uint64_t signature = 0;
        int still = 0;
        uint64_t seenFrame = 0;
        uint32_t generation = 0; ///< the picture it went into
        uint64_t pictureSignature = 0;
    };
    struct Slot {
        uint64_t id = 0;
        bool used = false;
        ItemState state;
    };
    void Build(const RenderFrame& frame);
    ItemState& Track(const DrawItem& item, uint64_t signature);
    /// Room for `more` new draws at under half full, so that no insertion this frame moves the
    /// states already handed out.
    void MakeRoom(size_t more);
    /// Drops the draws not seen for a while.
    void Forget();
    Slot& Insert(std::vector<Slot>& slots, uint64_t id);

    Plan _plan;
    // The draws seen lately, by id, in open addressing (linear probing): a draw coming into
    // view or made anew (the runner's pickups) allocates nothing once the table has grown.
    std::vector<Slot> _slots, _oldSlots;
    size_t _slotsUsed = 0;
    std::vector<ItemState*> _opaqueStates, _transparentStates;
    std::vector<int> _shadowStill, _lastShadowStill;
    std::vector<ShadowBlob> _lastShadows;
    std::vector<uint8_t> _matched;
    uint64_t _frame = 0;
    uint64_t _global = 0;
    int _globalStill = 0;

    bool _valid = false;
    uint32_t _generation = 0;
    uint64_t _pictureGlobal = 0;
    size_t _pictureItems = 0;
    float _nearestPictureTransparent = 0;
    std::vector<ShadowBlob> _pictureShadows;
};

} // namespace engine
