// The ten courses as tables, and the level files they become.
#include "Courses.h"

#include <cmath>

#include "Blocks.h"

namespace runner_courses {
namespace {

// Turns a table of courses, each a list of pieces at distances along z, into the level JSON the
// game loads. Generate collects the shared materials and prefabs, then runs every course through
// Level, which lays the platform, asks PieceObjects for the objects of each piece, and adds the
// finish, runner, first item and camera. Objects refer to one another by id, such as "#runner" or
// "#firstPos", so an id and its references must change together. Finished objects are moved into
// their parents, so children have to be attached before the parent is handed on.
enum class Kind {
    Pickups,  // a row of `count` collectibles from (x, z), `step` apart along z
    Wall,     // an obstacle block across x from `x` to `x2`
    Spinner,  // a spinning bar turning about (x, z)
    Pool,     // water `length` long: items sink at its start and come out glossier
    Cracker,  // crust-cracking rollers
    Brushes,  // side brushes on both edges
    TopBrush, // a top roller that rises as items pass
    Curtain,  // polishing strips that drop onto the items
    Ring,     // a spinning polishing hoop
};

// The builders below fill this by position, so the order of the members matters. What z marks
// depends on the kind: the first item of a row, the near edge of a pool, the middle of a wall, the
// right-hand one of the two brushes.
struct Piece {
    Kind kind;
    double z;
    double x = 0;
    double x2 = 0;   // Wall: other end
    int count = 0;   // Pickups
    double step = 2; // Pickups: along z; Pool: length
};

// Pickups(10, 0, 5) puts items at z 10, 12.5, 15, 17.5 and 20.
Piece Pickups(double z, double x, int count, double step = 2.5) {
    return {Kind::Pickups, z, x, 0, count, step};
}
// `from` must be the smaller x, since the width is taken as `to` minus `from`. Wall(66, -6, -1)
// leaves the course open from x -1 to 6.
Piece Wall(double z, double from, double to) {
    return {Kind::Wall, z, from, to};
}
Piece Spin(double z, double x) {
    return {Kind::Spinner, z, x};
}
// The length travels in `step`: Pool(36, 8) is water from z 36 to 44.
Piece Pool(double z, double length) {
    return {Kind::Pool, z, 0, 0, 0, length};
}
// For kinds that need no more than a distance; PieceObjects sets these at fixed x positions and
// does not read x.
Piece Station(Kind kind, double z) {
    return {kind, z};
}

// The number goes into the level's file name, and the colour into the names of the pickup prefab,
// gem model and gem material, so a new colour needs those files too. At 50 physics steps per
// second a speed of 0.10 is 5 units per second.
struct Course {
    int number;
    const char* colour;
    double speed;      // units per physics step
    double otherSpeed; // units per physics step, added
    double finishZ;    // the first finish gate
    std::vector<Piece> pieces;
};

// Rising difficulty: longer, faster, more obstacles and fewer easy rows. Every course tag is
// used: "Stack" and the finish everywhere, the stations spread over the courses.
std::vector<Course> Courses() {
    using K = Kind;
    // Two walls at the same z form a gate: in course 3 the pair at 68 leaves an opening from x
    // -1.6 to 1.6. Pools must be listed by rising z and end before finishZ - 3, because Level cuts
    // the platform at them in list order and starts the finish floor there.
    return {
        {1,
         "coral",
         0.10,
         0,
         88,
         {Pickups(10, 0, 5), Pickups(26, -2.5, 3), Pool(36, 8), Pickups(52, 2.5, 4),
          Wall(66, -6, -1), Pickups(72, 2, 3)}},
        {2,
         "sunflower",
         0.10,
         0,
         102,
         {Pickups(10, 0, 4), Station(K::Cracker, 24), Pickups(32, -3, 4), Wall(46, -6, -0.5),
          Pickups(52, 2.5, 4), Station(K::Ring, 66), Wall(78, 0.5, 6), Pickups(86, -2, 3)}},
        {3,
         "cobalt",
         0.11,
         0,
         104,
         {Pickups(10, 3, 5), Station(K::Brushes, 28), Pickups(38, -3, 4), Pool(50, 8),
          Wall(68, -6, -1.6), Wall(68, 1.6, 6), Pickups(76, 0, 4), Station(K::Cracker, 90)}},
        {4,
         "turquoise",
         0.11,
         0,
         106,
         {Pickups(10, 0, 4), Pickups(20, -2.5, 3), Station(K::TopBrush, 32), Spin(46, -2.5),
          Pickups(42, 2.6, 4), Station(K::Curtain, 58), Wall(72, -6, 0), Pickups(66, 3, 4),
          Pool(84, 8)}},
        {5,
         "violet",
         0.12,
         0,
         130,
         {Pickups(10, 0, 3), Station(K::Cracker, 20), Pickups(28, -3, 4), Wall(42, -1, 6),
          Station(K::Brushes, 52), Pickups(60, 2.5, 4), Spin(74, 2.5), Pickups(70, -2.5, 4),
          Pool(84, 7), Station(K::Ring, 98), Pickups(104, 0, 4), Station(K::TopBrush, 118)}},
        {6,
         "lime",
         0.12,
         0,
         134,
         {Pickups(10, -3, 3), Pickups(18, 3, 3), Wall(28, -6, -1), Pickups(32, 1.5, 3),
          Station(K::Curtain, 44), Wall(56, 1, 6), Pickups(58, -2, 4), Station(K::Cracker, 72),
          Spin(86, 0), Pickups(82, 3.8, 3), Pickups(82, -3.8, 3), Pool(96, 8),
          Station(K::Ring, 112), Pickups(118, 0, 4)}},
        {7,
         "coral",
         0.13,
         0,
         150,
         {Pickups(10, 0, 4), Wall(22, -6, -2), Wall(22, 2, 6), Pickups(28, -3, 3),
          Station(K::Brushes, 40), Spin(52, -2), Spin(62, 2), Pickups(68, 0, 3), Pool(78, 8),
          Station(K::TopBrush, 94), Wall(104, -6, 0.5), Pickups(104, 3, 4),
          Station(K::Curtain, 118), Station(K::Ring, 128), Pickups(134, -2, 3)}},
        {8,
         "cobalt",
         0.13,
         0.005,
         162,
         {Pickups(10, 0, 4), Station(K::Cracker, 20), Pickups(28, 3, 3), Wall(36, -6, 1),
          Pickups(40, -3, 3), Spin(52, 0), Pickups(52, 4, 3), Station(K::Brushes, 64), Pool(74, 8),
          Wall(92, -1.5, 6), Pickups(94, -3.5, 4), Station(K::TopBrush, 108), Spin(120, -2.5),
          Spin(120, 2.5), Pickups(128, 0, 4), Station(K::Curtain, 140), Station(K::Ring, 150)}},
        {9,
         "violet",
         0.14,
         0.005,
         176,
         {Pickups(10, -2, 4),
          Wall(22, -6, 0),
          Pickups(26, 3, 3),
          Station(K::Cracker, 36),
          Spin(48, 2.5),
          Pickups(46, -2.5, 4),
          Wall(60, -6, -2),
          Wall(60, 2, 6),
          Pickups(64, 0, 3),
          Station(K::Brushes, 76),
          Pool(86, 8),
          Spin(104, 0),
          Pickups(102, 4, 3),
          Wall(116, -1, 6),
          Pickups(118, -3.5, 4),
          Station(K::TopBrush, 130),
          Station(K::Curtain, 142),
          Spin(154, -2.5),
          Pickups(152, 2.5, 3),
          Station(K::Ring, 166)}},
        {10,
         "turquoise",
         0.14,
         0.01,
         196,
         {Pickups(10, 0, 3),
          Spin(22, 0),
          Pickups(20, -3.8, 3),
          Pickups(20, 3.8, 3),
          Station(K::Cracker, 34),
          Wall(44, -6, 1.5),
          Pickups(46, 3.5, 3),
          Wall(56, -1.5, 6),
          Pickups(58, -3.5, 3),
          Station(K::Brushes, 68),
          Pool(78, 8),
          Spin(96, -2.5),
          Spin(96, 2.5),
          Pickups(100, 0, 3),
          Station(K::TopBrush, 112),
          Wall(124, -6, -1.8),
          Wall(124, 1.8, 6),
          Pickups(128, 0, 3),
          Station(K::Curtain, 138),
          Spin(150, 2),
          Pickups(148, -3, 4),
          Station(K::Ring, 162),
          Wall(172, -6, 0),
          Pickups(174, 3, 3),
          Station(K::Cracker, 184)}},
    };
}

/// Pastel bushes on the ground below the course, on both sides, at fixed pseudo-random spots:
/// one mesh per colour, so that they cost three draws. Eight rings from pole to pole step by
/// the same 22.5 degrees as the sixteen segments around; finer rings only added triangles.
void AddScenery(Json& level, double fromZ, double toZ) {
    // Indexed like `parts`, so entry c colours the bushes collected in parts[c].
    static const char* kBushes[] = {"runner-bush-peach", "runner-bush-lilac", "runner-bush-mint"};
    Json parts[3] = {Json::array(), Json::array(), Json::array()};
    int i = 0;
    for (double z = fromZ; z < toZ; z += 9.0, ++i) {
        for (int side = -1; side <= 1; side += 2) {
            // Scatters k over 0 to 10 without a random generator, so each run gives the same file.
            // In the first row the left side gets k 0, so x -10.5 and radius 1.2, and the right
            // side k 3, so x 13.2 and radius 2.55.
            const int k = (i * 7 + (side > 0 ? 3 : 0)) % 11;
            const double x = side * (10.5 + k * 0.9);
            const double r = 1.2 + (k % 4) * 0.45;
            // The centre sits 0.7 of the radius above the ground at y -10, which sinks the bush
            // slightly. The tallest, radius 2.55, tops out near y -5.67, below the platform's
            // underside at -5.14. Adding 1 for the right side gives the two bushes of a row
            // different colours.
            parts[(i + (side > 0 ? 1 : 0)) % 3].push_back(
                Part({{"primitive", "sphere"}, {"radius", Num(r)}, {"segments", 16}, {"rings", 8}},
                     V3(x, -10 + r * 0.7, z + (k % 3) * 2.5)));
        }
    }
    for (int c = 0; c < 3; ++c) {
        Json bushes = Obj("Bushes");
        AddMesh(bushes, Composite(parts[c]), {kBushes[c]});
        AddChild(level, std::move(bushes));
    }
}

/// A stretch of the platform from z0 to z1 (lane lines on it).
Json Track(double z0, double z1) {
    Json t = Obj("Track");
    const double length = z1 - z0;
    // The meshes are centred on their object, so the object goes to the middle of the stretch:
    // Track(44, 85) is 41 long and sits at z 64.5.
    Place(t, V3(0, kSurface, (z0 + z1) / 2));
    // The platform is lowered by half its depth to bring its top to the surface. The lane lines
    // are 0.02 thick and raised by half of that, so they lie on the top face instead of sharing
    // its plane.
    AddMesh(t,
            Composite(Json::array(
                {Part(Box(2 * kHalfWidth, kTrackDepth, length), V3(0, -kTrackDepth / 2, 0)),
                 Part(Box(0.14, 0.02, length), V3(-2, 0.01, 0), 1),
                 Part(Box(0.14, 0.02, length), V3(2, 0.01, 0), 1)})),
            {"runner-track", "runner-lane"});
    return t;
}

Json Rails(double z0, double z1) {
    Json r = Obj("Rails");
    const double length = z1 - z0;
    // Level passes the full length here, so the rails run on beside pools and the finish floor.
    // Each is 0.3 wide and centred 0.15 outside the edge, which puts its inner face exactly at x
    // -6 or 6.
    Place(r, V3(0, kSurface, (z0 + z1) / 2));
    AddMesh(r,
            Composite(Json::array(
                {Part(RoundedBox(0.3, 0.4, length, 0.1), V3(-kHalfWidth - 0.15, 0.1, 0)),
                 Part(RoundedBox(0.3, 0.4, length, 0.1), V3(kHalfWidth + 0.15, 0.1, 0))})),
            {"runner-rail"});
    return r;
}

Json WallObstacle(const Piece& p) {
    // Clamping to the course keeps a wall off the rails. Wall(66, -6, -1) gives width 5 with the
    // group at x -3.5, and the block and its trigger are then built around that centre.
    const double from = std::fmax(p.x, -kHalfWidth);
    const double to = std::fmin(p.x2, kHalfWidth);
    const double width = to - from;
    Json group = Obj("Wall");
    Place(group, V3((from + to) / 2, kSurface, p.z));
    Json block = Obj("Obstacle");
    block["tag"] = "Obstacle";
    // The same size and centre as the visible block below, so what is hit matches what is seen;
    // 0.65 is half the height, which stands it on the surface.
    AddTriggerBox(block, V3(0, 0.65, 0), V3(width, 1.3, 0.6));
    Json parts = Json::array({Part(RoundedBox(width, 1.3, 0.6, 0.14), V3(0, 0.65, 0))});
    // White warning chevrons across its face.
    for (double s = -width / 2 + 0.5; s < width / 2 - 0.3; s += 1.0) {
        // The wall's near face is at z -0.3, so a stripe 0.04 thick centred at -0.31 stands out by
        // 0.03. A wall 5 wide gets five, at s -2 to 2; one of 0.8 or less gets none.
        parts.push_back(Part(Box(0.32, 1.0, 0.04), V3(s, 0.65, -0.31), 1, V3(0, 0, 35)));
    }
    AddMesh(block, Composite(parts), {"runner-obstacle", "runner-stripe"});
    AddChild(group, std::move(block));
    AddChild(group, Burst("Burst", "dust", ObstacleColours(), 24));
    return group;
}

Json PoolPiece(const Piece& p) {
    const double length = p.step;
    Json pool = Obj("Pool");
    Place(pool, V3(0, kSurface, p.z));
    Json basin = Obj("Basin");
    // The floor's underside ends up 1.5 below the surface, level with the underside of the
    // platform on either side of the gap.
    Place(basin, V3(0, -1.35, length / 2));
    AddMesh(basin,
            Composite(Json::array({Part(Box(2 * kHalfWidth, 0.3, length), V3(0, 0, 0)),
                                   Part(Box(0.3, 1.6, length), V3(-kHalfWidth + 0.15, 0.8, 0)),
                                   Part(Box(0.3, 1.6, length), V3(kHalfWidth - 0.15, 0.8, 0))})),
            {"runner-pool"});
    AddChild(pool, std::move(basin));
    Json water = Obj("Water");
    Place(water, V3(0, -0.08, length / 2));
    AddMesh(water,
            {{"primitive", "plane"}, {"size", Json::array({Num(2 * kHalfWidth), Num(length)})}},
            {"runner-water"});
    AddChild(pool, std::move(water));
    Json in = Obj("WaterBegin");
    in["tag"] = "WaterBegin";
    Place(in, V3(0, 0, 0.4));
    // Spans 0.2 below to 1.4 above the surface over the full width, so swerving does not carry the
    // line past it.
    AddTriggerBox(in, V3(0, kReach, 0), V3(2 * kHalfWidth, 1.6, 0.4));
    AddChild(pool, std::move(in));
    // Early enough that a rising item is out before the far wall.
    Json out = Obj("WaterOut");
    out["tag"] = "WaterOut";
    // In a pool 8 long this is 5.2 from its start. A pool must be longer than 3.2, or the way out
    // would come no later than the way in at 0.4.
    Place(out, V3(0, 0, length - 2.8));
    AddTriggerBox(out, V3(0, kReach, 0), V3(2 * kHalfWidth, 1.6, 0.4));
    AddChild(pool, std::move(out));
    return pool;
}

Json PieceObjects(const Course& course, const Piece& p) {
    const std::string pickup = std::string("prefabs/runner/pickup-") + course.colour;
    switch (p.kind) {
    case Kind::Pickups: {
        Json row = Obj("Pickups");
        Place(row, V3(p.x, kSurface, p.z));
        for (int i = 0; i < p.count; ++i) {
            // Positions are relative to the row, which already stands at the piece's x and z.
            AddChild(row, At(Nested(pickup), 0, 0, i * p.step));
        }
        return row;
    }
    case Kind::Wall:
        return WallObstacle(p);
    case Kind::Spinner:
        return At(Nested("prefabs/runner/spinner"), p.x, kSurface, p.z);
    case Kind::Pool:
        return PoolPiece(p);
    case Kind::Cracker:
        return At(Nested("prefabs/runner/cracker"), 0, kSurface, p.z);
    case Kind::Brushes: {
        Json pair = Obj("Brushes");
        Place(pair, V3(0, kSurface, p.z));
        Json right = Nested("prefabs/runner/brush-right");
        Place(right, V3(kHalfWidth - 0.2, 0, 0));
        Json left = Nested("prefabs/runner/brush-left");
        // The left brush stands 2.5 farther on than the right one, so the pair takes up that much
        // more of the course than its z suggests.
        Place(left, V3(-kHalfWidth + 0.2, 0, 2.5));
        AddChild(pair, std::move(right));
        AddChild(pair, std::move(left));
        return pair;
    }
    case Kind::TopBrush:
        return At(Nested("prefabs/runner/top-brush"), 0, kSurface, p.z);
    case Kind::Curtain:
        return At(Nested("prefabs/runner/curtain"), 0, kSurface, p.z);
    case Kind::Ring:
        return At(Nested("prefabs/runner/ring"), 0, kSurface, p.z);
    }
    // Each kind returns from the switch; this null only serves a value outside the enum.
    return nullptr;
}

Json Level(const Course& course) {
    // Per-frame distance the runner covers, and the item gap this gives while running: an
    // item keeps 0.8 of its distance to its goal each frame, so it trails by 5 frames' travel.
    const double perFrame = (course.speed + course.otherSpeed) * kPhysicsRate / kFrameRate;
    // Course 1 covers 0.10 * 50 / 60 = 0.0833 per frame, which gives 1.7667. Course 10 covers
    // 0.125 with both speeds added and gives 1.975.
    const double z = kItemGap + 5 * perFrame;
    const double startZ = -14;
    const double endZ = course.finishZ + kFinishLength;

    Json level = Obj("Level");

    Json ground = Obj("Ground");
    // The height must agree with the -10 that AddScenery plants its bushes at.
    Place(ground, V3(0, -10, (startZ + endZ) / 2));
    AddMesh(ground,
            {{"primitive", "plane"}, {"size", Json::array({160, Num(endZ - startZ + 200)})}},
            {"runner-ground"});
    AddChild(level, std::move(ground));
    AddScenery(level, startZ, endZ);

    Json coursePart = Obj("Course");
    // Lays platform up to each pool and resumes behind it, leaving the gap for the basin. Course 1
    // gets -14 to 36 here and, after the loop, 44 to 85.
    double trackFrom = startZ;
    for (const Piece& p : course.pieces) {
        if (p.kind == Kind::Pool) {
            AddChild(coursePart, Track(trackFrom, p.z));
            trackFrom = p.z + p.step;
        }
    }
    const double finishFloorZ = course.finishZ - 3;
    AddChild(coursePart, Track(trackFrom, finishFloorZ));
    AddChild(coursePart, Rails(startZ, endZ));
    for (const Piece& p : course.pieces) {
        AddChild(coursePart, PieceObjects(course, p));
    }
    AddChild(level, std::move(coursePart));

    // The finish: a floor tagged "Finish" (physics takes over thrown items that reach it),
    // three gates, the end point the camera goes to, and the course's end.
    Json finish = Obj("Finish");
    Json area = Obj("FinishArea");
    area["tag"] = "Finish";
    // Works out at 78 for every course: the finish length plus the 3 units before the first gate.
    const double areaLength = endZ - finishFloorZ;
    Place(area, V3(0, kSurface, (finishFloorZ + endZ) / 2));
    // Not a trigger, unlike the boxes from AddTriggerBox. It has the size and offset of the floor
    // mesh, so its top is the surface.
    AddComponent(area, {{"type", "BoxCollider"},
                        {"center", V3(0, -kTrackDepth / 2, 0)},
                        {"size", V3(2 * kHalfWidth, kTrackDepth, areaLength)}});
    Json floorParts = Json::array(
        {Part(Box(2 * kHalfWidth, kTrackDepth, areaLength), V3(0, -kTrackDepth / 2, 0))});
    int band = 0;
    // `at` is a band's middle measured from the floor's near edge; subtracting half the length
    // turns it into the floor's own centred coordinates. It runs 6, 10 and so on to 74, which
    // makes 18 bands, taking material slots 1, 2 and 3 in turn.
    for (double at = 6; at < areaLength - 2; at += 4, ++band) {
        floorParts.push_back(
            Part(Box(2 * kHalfWidth, 0.02, 2), V3(0, 0.01, at - areaLength / 2), 1 + band % 3));
    }
    AddMesh(area, Composite(floorParts),
            {"runner-finish-floor", "runner-band-rose", "runner-band-mint", "runner-band-sky"});
    AddChild(finish, std::move(area));
    for (int g = 0; g < 3; ++g) {
        // Gates stand at finishZ, 3.5 and 7 past it, which leaves 3 units from the last one to
        // CourseEnd.
        AddChild(finish,
                 At(Nested("prefabs/runner/finish-gate"), 0, kSurface, course.finishZ + g * 3.5));
    }
    Json lastPos = Obj("LastPos");
    lastPos["id"] = "lastPos";
    Place(lastPos, V3(0, kSurface + 0.6, course.finishZ + 2));
    AddChild(finish, std::move(lastPos));
    Json end = Obj("CourseEnd");
    Place(end, V3(0, kSurface, course.finishZ + 10));
    AddComponent(end, {{"type", "CourseEnd"}, {"Runner", "#runner"}});
    AddChild(finish, std::move(end));
    AddChild(level, std::move(finish));

    // The runner carries the leader point, and the camera's target rides ahead of the leader
    // point, so that the camera keeps the line in the middle of the screen as it swerves.
    const double targetAhead = 5.0;
    Json runner = Obj("Runner");
    runner["id"] = "runner";
    // Height -4.17 plus the leader's 0.53 puts the leader point at -3.64, on the surface. A change
    // to one of these constants has to be matched in the others.
    Place(runner, V3(0, kRunnerHeight, 0));
    AddComponent(runner, {{"type", "PlayerControl"},
                          {"Speed", Num(course.speed)},
                          {"otherSpeed", Num(course.otherSpeed)},
                          {"CamPos", "#camTarget"},
                          {"LastPos", "#lastPos"},
                          {"Confetti", "#confetti"}});
    AddComponent(runner, {{"type", "DragSteering"},
                          {"FirstPos", "#firstPos"},
                          {"sideSpeed", Num(1)},
                          {"halfWidth", Num(kSteerHalfWidth)}});
    Json leader = Obj("FirstPos");
    leader["id"] = "firstPos";
    Place(leader, V3(0, kLeaderHeight, 0));
    Json camTarget = Obj("CamTarget");
    camTarget["id"] = "camTarget";
    // A child of the leader point, so it follows the steering as well as the run; it starts at z 5
    // in the level.
    Place(camTarget, V3(0, 0, targetAhead));
    AddChild(leader, std::move(camTarget));
    AddChild(runner, std::move(leader));
    AddChild(level, std::move(runner));

    Json stack = Obj("Stack");
    Json item = Nested("prefabs/runner/item");
    // The first item starts at the same distance that its FollowFrontStack is given below, so the
    // two must come from the same `z`.
    Place(item, V3(0, kSurface, z));
    // A std::string, because joining two plain C strings with + further down would not compile.
    const std::string colour = course.colour;
    // The last key names a child by its path inside the item prefab, so moving or renaming that
    // child there means changing it here too.
    item["overrides"] = {
        {"FollowFrontStack.FirstPos", "#firstPos"},
        {"FollowFrontStack.z", Num(z)},
        {"FollowFrontStack.InstanObj", GemPath(colour)},
        {"Body/Model/Gem:MeshRenderer.materials", Json::array({"materials/runner-gem-" + colour})}};
    AddChild(stack, std::move(item));
    AddChild(level, std::move(stack));

    // The camera sits behind and above its target, already looking at it; the confetti of
    // the run's end hangs in front of it.
    const double offY = 10.0;
    const double offZ = -13.0;
    Json camera = Obj("Camera");
    camera["tag"] = "MainCamera";
    // Starts at height 6.36 and z -8, where the follow offset from the target at z 5 would put it.
    // The pitch is the angle whose tangent is 10 / 13, about 37.6 degrees, divided by kDegrees
    // because atan2 gives radians.
    Place(camera, V3(0, kSurface + offY, targetAhead + offZ),
          V3(std::atan2(offY, -offZ) / kDegrees, 0, 0));
    AddComponent(camera, {{"type", "Camera"},
                          {"fieldOfView", 50},
                          {"nearClip", 0.3},
                          {"farClip", 400},
                          {"backgroundColor", "#C7F2E3"}});
    // The offset uses the values the camera was placed with; a different one here would make the
    // view drift at the start.
    AddComponent(camera, {{"type", "FollowCamera"},
                          {"FollowObj", "#camTarget"},
                          {"smoothSpeed", 0.125},
                          {"offset", V3(0, offY, offZ)}});
    Json confetti = Obj("Confetti");
    confetti["id"] = "confetti";
    // Relative to the camera it hangs from, so it travels along and is in view wherever the run
    // ends.
    Place(confetti, V3(0, -1.5, 9), V3(-60, 0, 0));
    AddComponent(confetti, {{"type", "ParticleSystem"},
                            {"preset", "confetti"},
                            {"playOnAwake", false},
                            {"looping", false}});
    AddChild(camera, std::move(confetti));
    AddChild(level, std::move(camera));
    return level;
}

} // namespace

std::vector<GeneratedFile> Generate() {
    std::vector<GeneratedFile> files = Materials();
    // The files are moved out of the returned vector, which lives until the loop is done.
    for (GeneratedFile& f : Prefabs()) {
        files.push_back(std::move(f));
    }
    for (const Course& c : Courses()) {
        // Course 1 becomes levels/level-1-2.json. The number alone sets the name, so two courses
        // with the same number would produce the same path.
        files.push_back({"levels/level-" + std::to_string(c.number) + "-2.json", Text(Level(c))});
    }
    return files;
}

} // namespace runner_courses
