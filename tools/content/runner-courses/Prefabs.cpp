// The runner's materials and prefabs: the gems and their pickups, the stack item, and the
// course's stations and obstacles, each at its place in its object tree where the runner's
// components look for it (the tagged object, its particles at child 0 or 1, ...).
#include "Blocks.h"

#include <cmath>

namespace runner_courses {

namespace {

// Builds the JSON text of the runner's materials and prefabs in memory and returns it as path and
// text pairs; nothing here touches the disk. One table of gem colours drives the material, gem and
// pickup loops, so an added row yields three more files. The pieces meet by name alone: a mesh
// lists materials as "runner-" names, and a pickup or the item nests a gem by its path, so a
// rename must be made on both sides. The order of AddChild calls fixes each child's index, which
// the runner's components rely on.
struct Colour {
    const char* name;
    const char* hex;
};
// The sand palettes' colours, far apart in hue and lightness.
constexpr Colour kGemColours[] = {{"coral", "#F2545B"},  {"sunflower", "#F7C548"},
                                  {"cobalt", "#3C91E6"}, {"turquoise", "#2EC4B6"},
                                  {"violet", "#8E5DF5"}, {"lime", "#A7D129"}};

// The common form of the lit materials, where just colour and gloss differ. The crust and the
// water use other shaders, so they spell out their own JSON.
Json Lit(const char* hex, double glossiness) {
    return {{"kind", "material"},
            {"shader", "lit"},
            {"properties", {{"_Color", hex}, {"_Glossiness", Num(glossiness)}}}};
}

} // namespace

std::vector<GeneratedFile> Materials() {
    std::vector<GeneratedFile> files;
    // The prefix put on here is part of the name that AddMesh callers use: "track" is written to
    // materials/runner-track.json and would be listed by a mesh as "runner-track".
    auto add = [&files](const std::string& name, const Json& m) {
        files.push_back({"materials/runner-" + name + ".json", Flat(m) + "\n"});
    };
    for (const Colour& c : kGemColours) {
        // Rough until the water polishes it (the gloss rises at every water exit).
        add(std::string("gem-") + c.name, Lit(c.hex, 0.05));
    }
    add("crust", {{"kind", "material"},
                  {"shader", "sand"},
                  {"properties",
                   {{"_BaseColor", "#CDB48E"},
                    {"_AmbientColor", "#8F7A64"},
                    {"_FinLength", 1},
                    {"_Glossiness", 0.1}}}});
    add("track", Lit("#FFE2D2", 0.15));
    add("lane", Lit("#FFFFFF", 0.1));
    add("rail", Lit("#9ED2F7", 0.4));
    add("ground", Lit("#BFE8D4", 0.05));
    add("bush-peach", Lit("#FFC9A8", 0.1));
    add("bush-lilac", Lit("#D5C4FF", 0.1));
    add("bush-mint", Lit("#9FDCC0", 0.1));
    add("obstacle", Lit("#FF6B4A", 0.35));
    add("stripe", Lit("#FFFFFF", 0.35));
    add("machine", Lit("#2EC4B6", 0.45));
    add("metal", Lit("#DCE2EC", 0.7));
    add("brush", Lit("#B79CFF", 0.15));
    add("foam", Lit("#FFFFFF", 0.2));
    add("pool", Lit("#4A9FE0", 0.3));
    // The colour is an array here, not a hex string, with the opacity of 0.55 as its fourth
    // number.
    add("water",
        {{"kind", "material"},
         {"shader", "transparent"},
         {"properties", {{"_Color", Json::array({0.45, 0.8, 0.97, 0.55})}, {"_Glossiness", 0.9}}}});
    add("halo", Lit("#FFD66B", 0.5));
    add("finish", Lit("#F7C548", 0.6));
    add("finish-floor", Lit("#FFF1C9", 0.2));
    add("band-rose", Lit("#FFD3DF", 0.2));
    add("band-mint", Lit("#CFF3E2", 0.2));
    add("band-sky", Lit("#D4E6FF", 0.2));
    return files;
}

// The path has no ".json", because it is used as a reference inside other prefabs. Prefabs()
// builds the same folder and "gem-" name by itself and adds the ending, so the two must change
// together.
std::string GemPath(const std::string& colour) {
    return "prefabs/runner/gem-" + colour;
}

// The first two repeat the hex values of the "obstacle" and "stripe" materials, so that the
// particles match the bar they fly from. Nothing links them: recolour one and the other must be
// edited by hand.
Json ObstacleColours() {
    return Json::array({"#FF6B4A", "#FFFFFF", "#FFB199"});
}

namespace {

/// A faceted gem under five lumps of sand crust; the crust is what the stations knock off.
Json Gem(const std::string& colour) {
    Json model = Obj("Model");
    Json gem = Obj("Gem");
    // The profile, bottom tip to top tip, as [radius, height]; few segments give facets.
    Json profile = Json::array();
    // The first entry names std::pair so that the list's type can be deduced; the bare braces
    // after it then convert to the same type. The radius is 0 at both ends, which closes the shape
    // at its tips, and it is widest, 0.58, at height 0.6.
    for (const auto& [radius, height] :
         {std::pair{0.0, 0.04}, {0.4, 0.2}, {0.58, 0.6}, {0.46, 0.92}, {0.24, 1.12}, {0.0, 1.16}}) {
        profile.push_back(Json::array({Num(radius), Num(height)}));
    }
    // Seven segments put about 51 degrees between neighbouring sides, far above the smoothing
    // angle of 5, so the edges stay sharp.
    AddMesh(gem,
            {{"primitive", "lathe"}, {"profile", profile}, {"segments", 7}, {"smooth_angle", 5}},
            {"runner-gem-" + colour});
    // The gem goes in first and is child 0 of the model; the lumps follow as children 1 to 5.
    AddChild(model, std::move(gem));
    struct Lump {
        double x, y, z, sx, sy, sz, turn;
    };
    // Four lumps sit round the gem's sides and the last caps its top. The sphere radius of 0.27 is
    // scaled per axis, so the first lump reaches 0.27 * 1.2 = 0.324 along its own x. The differing
    // scales and turns keep the five from looking alike.
    constexpr Lump kLumps[] = {{0.4, 0.6, -0.1, 1.2, 0.9, 1.0, 20},
                               {-0.42, 0.48, 0.12, 1.1, 1.0, 1.2, 75},
                               {0.04, 0.68, 0.44, 1.3, 0.8, 0.9, 140},
                               {-0.06, 0.44, -0.44, 1.2, 1.0, 1.1, 210},
                               {0.0, 1.04, 0.0, 1.1, 0.7, 1.1, 300}};
    int i = 1;
    for (const Lump& l : kLumps) {
        // The names run from Crust1 to Crust5, counting from 1 although the child index of the
        // first lump is also 1 only because the gem precedes it.
        Json lump = Obj("Crust" + std::to_string(i++));
        Place(lump, V3(l.x, l.y, l.z), V3(15, l.turn, 10), V3(l.sx, l.sy, l.sz));
        AddMesh(lump, {{"primitive", "sphere"}, {"radius", 0.27}, {"segments", 7}, {"rings", 5}},
                {"runner-crust"});
        AddChild(model, std::move(lump));
    }
    return model;
}

// The tag, trigger and rotation sit on the root, so the nested gem and the halo turn together. The
// gem is child 0 and the halo child 1. Nesting by path means a change to the gem's shape reaches
// the pickup without an edit here.
Json Pickup(const std::string& colour) {
    Json p = Obj("Pickup");
    p["tag"] = "Stack";
    AddTriggerBox(p, V3(0, kReach, 0), V3(1.2, 1.2, 1.2));
    AddComponent(p, {{"type", "RotateForObs"}, {"y", true}, {"speed", 1.2}});
    AddChild(p, Nested(GemPath(colour)));
    // Thin tubes are a few pixels across: six sides round them; the engine's sixteen tripled
    // the course's triangles for nothing a player could see.
    Json halo = Obj("Halo");
    Place(halo, V3(0, 0.03, 0));
    AddMesh(
        halo,
        {{"primitive", "torus"}, {"radius", 0.85}, {"tube", 0.06}, {"segments", 40}, {"sides", 6}},
        {"runner-halo"});
    AddChild(p, std::move(halo));
    return p;
}

/// The stack's item: body (pulsed, lowered in water) with an anchor and the model.
Json Item() {
    Json item = Obj("Item");
    // The "#item" reference in FollowFrontStack below points at this id, so the two must stay
    // equal.
    item["id"] = "item";
    // InstanObj names the same first-colour gem that is nested in the body below. Both read entry
    // 0 of the colour table, so reordering the table changes the two together.
    AddComponent(item, {{"type", "FollowFrontStack"},
                        {"z", Num(kItemGap)},
                        {"FirstSpeed", 0.5},
                        {"anim", "#item"},
                        {"InstanObj", GemPath(kGemColours[0].name)}});
    // Present from the start but disabled, so it does nothing until something enables it.
    AddComponent(item, {{"type", "Fall"}, {"enabled", false}});
    AddComponent(item, {{"type", "SphereCollider"},
                        {"center", V3(0, kReach, 0)},
                        {"radius", 0.62},
                        {"isTrigger", true}});
    AddComponent(item, {{"type", "RigidBody"}, {"mass", 1}, {"isKinematic", true}});
    // A soft shadow on the track under each item of the line.
    AddComponent(item, {{"type", "BlobShadow"}, {"spread", 1.3}, {"strength", 0.35}});
    // The jump: a quick spin of the body, faster the longer the line.
    Json spin = {{"target", "Body"},
                 {"property", "rotation.y"},
                 {"interpolation", "linear"},
                 {"keys", Json::array({Json::array({0, 0}), Json::array({0.6, 360})})}};
    // Jump can start from any state and returns to Idle by itself. The turn ends at 360 degrees,
    // which looks the same as 0, so going back to Idle, which has no tracks, shows no snap. The
    // track finds its target by the name "Body", so renaming that child would leave the jump
    // without a spin.
    AddComponent(
        item,
        {{"type", "Animator"},
         {"defaultState", "Idle"},
         {"states",
          Json::array({{{"name", "Idle"}, {"tracks", Json::array()}},
                       {{"name", "Jump"}, {"next", "Idle"}, {"tracks", Json::array({spin})}}})},
         {"transitions", Json::array({{{"from", "*"}, {"trigger", "Jump"}, {"to", "Jump"}}})}});
    Json body = Obj("Body");
    Json anchor = Obj("Anchor");
    Place(anchor, V3(0, kReach, 0));
    // The anchor must be added before the model: it is child 0 of the body and the gem is child 1.
    // Both hang under the body, so they move with it while the item's own collider stays put.
    AddChild(body, std::move(anchor));
    AddChild(body, Nested(GemPath(kGemColours[0].name)));
    AddChild(item, std::move(body));
    return item;
}

/// A bar that sweeps a circle of its length, turning about its post.
Json Spinner() {
    Json group = Obj("Spinner");
    Json bar = Obj("Obstacle");
    bar["tag"] = "Obstacle";
    // The trigger has the bar's full length, 4.8, centred on the post, so it reaches 2.4 to each
    // side. It is a little taller and deeper than the visible bar. It belongs to the turning
    // object and sweeps round with it.
    AddTriggerBox(bar, V3(0, kReach, 0), V3(4.8, 0.6, 0.5));
    AddComponent(bar, {{"type", "RotateForObs"}, {"y", true}, {"speed", 2.5}});
    // The last argument of a part picks its material from the list below: 1 is the stripe, and
    // none given means 0. The stripes are 0.42 thick against the bar's 0.4, so they stand 0.01
    // proud and their faces don't flicker against the bar's.
    AddMesh(
        bar,
        Composite(Json::array({Part(RoundedBox(4.8, 0.4, 0.4, 0.15), V3(0, kReach, 0)),
                               Part(RoundedBox(0.6, 0.42, 0.42, 0.15), V3(1.7, kReach, 0), 1),
                               Part(RoundedBox(0.6, 0.42, 0.42, 0.15), V3(-1.7, kReach, 0), 1)})),
        {"runner-obstacle", "runner-stripe"});
    // The tagged bar is child 0 and the burst child 1. The burst and the post hang on the group,
    // not on the bar, so they stand still while it turns.
    AddChild(group, std::move(bar));
    AddChild(group, Burst("Burst", "dust", ObstacleColours(), 24));
    Json post = Obj("Post");
    AddMesh(post,
            Composite(Json::array({Part(Cylinder(0.3, 0.8), V3(0, 0.4, 0)),
                                   Part(Cylinder(0.55, 0.08), V3(0, 0.04, 0))})),
            {"runner-metal"});
    AddChild(group, std::move(post));
    return group;
}

/// Rollers with teeth that crack the crust, throwing up sand dust.
Json Cracker() {
    Json c = Obj("Cracker");
    c["tag"] = "Cracker";
    AddTriggerBox(c, V3(0, kReach, 0), V3(12, 1.3, 1.2));
    Json dust = Obj("Dust");
    Place(dust, V3(0, 0.8, 0));
    // The box is nearly as wide as the roller, 11 against 11.6, so dust rises along its whole
    // length. It does not loop.
    AddComponent(dust, Particles("dust", {{"looping", false},
                                          {"shape", "box"},
                                          {"boxSize", V3(11, 0.4, 0.8)},
                                          {"rateOverTime", 70},
                                          {"maxParticles", 160}}));
    // The dust has to be child 0, so it is added before the roller and the frame.
    AddChild(c, std::move(dust));
    Json roller = Obj("Roller");
    // A cylinder's axis is its y; the 90 degrees about z lay it across the course. The rotation
    // component still turns it about its own y, so it rolls in place.
    Place(roller, V3(0, 1.3, 0), V3(0, 0, 90));
    AddComponent(roller, {{"type", "RotateForObs"}, {"y", true}, {"speed", 9}});
    Json parts = Json::array({Part(Cylinder(0.3, 11.6), V3(0, 0, 0))});
    for (int i = 0; i < 12; ++i) {
        // Teeth spiral round the roller (its axis is its own y).
        const double along = -5.3 + i * (10.6 / 11.0);
        // For 12 teeth, 67 degrees a step never repeats an angle, so no two teeth line up. They
        // run from -5.3 to 5.3 along the roller in 11 equal gaps of about 0.96.
        const double angle = i * 67.0;
        // Turning a tooth by minus its angle keeps its x side facing straight out. Tooth 1, at 67
        // degrees, lands at x 0.129 and z 0.304 and is turned by -67. Its centre is at radius 0.33
        // and it is 0.2 deep, so it sinks into the drum of radius 0.3 and sticks out to 0.43.
        parts.push_back(
            Part(Box(0.2, 0.16, 0.3),
                 V3(0.33 * std::cos(angle * kDegrees), along, 0.33 * std::sin(angle * kDegrees)), 1,
                 V3(0, -angle, 0)));
    }
    AddMesh(roller, Composite(parts), {"runner-machine", "runner-metal"});
    AddChild(c, std::move(roller));
    AddChild(c, Frame("runner-machine", 2.2));
    return c;
}

/// A car-wash side brush on an arm hinged at the course's edge; it swings open as items pass.
Json SideBrush(bool right) {
    // The origin is the hinge, and all that reaches over the course is placed at minus side times
    // its distance. For the right brush the trigger is centred at -2.8 with a width of 5.6, so it
    // covers x from -5.6 to 0; the left one mirrors it.
    const double side = right ? 1.0 : -1.0;
    Json b = Obj(right ? "BrushRight" : "BrushLeft");
    b["tag"] = right ? "Right" : "Left";
    AddTriggerBox(b, V3(-side * 2.8, kReach, 0), V3(5.6, 1.3, 1.2));
    Json arm = Obj("Arm");
    AddMesh(
        arm,
        Composite(Json::array({Part(RoundedBox(5.2, 0.18, 0.18, 0.06), V3(-side * 2.6, 1.95, 0)),
                               Part(Cylinder(0.22, 2.0), V3(0, 1.0, 0))})),
        {"runner-metal"});
    AddChild(b, std::move(arm));
    Json brush = Obj("Brush");
    // The brush hangs just under the arm: 1.7 tall and centred at 1.0, it ends at 1.85, while the
    // arm's underside is at 1.95 - 0.09 = 1.86. Change one height and the other must follow.
    Place(brush, V3(-side * 4.9, 1.0, 0));
    // The sign follows the side, so the two brushes spin in opposite directions.
    AddComponent(brush, {{"type", "RotateForObs"}, {"y", true}, {"speed", side * 12}});
    Json parts = Json::array({Part(Cylinder(0.5, 1.7, 16), V3(0, 0, 0))});
    for (int i = 0; i < 5; ++i) {
        parts.push_back(Part({{"primitive", "torus"},
                              {"radius", 0.5},
                              {"tube", 0.06},
                              {"segments", 20},
                              {"sides", 6}},
                             V3(0, -0.7 + i * 0.35, 0), 1));
    }
    AddMesh(brush, Composite(parts), {"runner-brush", "runner-foam"});
    AddChild(b, std::move(brush));
    return b;
}

/// A top brush roller that rises as items pass under it and drops back after them.
Json TopBrush() {
    Json group = Obj("TopBrush");
    Json polisher = Obj("Polisher");
    polisher["tag"] = "PolisherUp";
    Place(polisher, V3(0, 1.26755, 0));
    // The trigger is centred on the polisher itself and so rises and drops with it. At the
    // starting height it covers about 0.57 to 1.97.
    AddTriggerBox(polisher, V3(0, 0, 0), V3(11.6, 1.4, 1.2));
    Json roller = Obj("Roller");
    Place(roller, V3(0, 0, 0), V3(0, 0, 90));
    AddComponent(roller, {{"type", "RotateForObs"}, {"y", true}, {"speed", 10}});
    Json parts = Json::array({Part(Cylinder(0.5, 11.4, 20), V3(0, 0, 0))});
    // Nine foam rings, 1.3 apart, run from -5.2 to 5.2, inside the roller's half length of 5.7.
    // Their radius equals the roller's, so half of each tube shows.
    for (int i = 0; i < 9; ++i) {
        parts.push_back(Part({{"primitive", "torus"},
                              {"radius", 0.5},
                              {"tube", 0.07},
                              {"segments", 20},
                              {"sides", 6}},
                             V3(0, -5.2 + i * 1.3, 0), 1));
    }
    AddMesh(roller, Composite(parts), {"runner-brush", "runner-foam"});
    AddChild(polisher, std::move(roller));
    Json foam = Obj("Foam");
    AddComponent(foam,
                 Particles("dust", {{"looping", false},
                                    {"shape", "box"},
                                    {"boxSize", V3(11, 0.3, 0.6)},
                                    {"rateOverTime", 60},
                                    {"maxParticles", 160},
                                    {"startColors", Json::array({"#FFFFFFCC", "#DDF3FFCC"})}}));
    // The foam is child 1 of the polisher, after the roller, and travels with it. The frame is a
    // child of the group instead, so it stays in place when the polisher moves.
    AddChild(polisher, std::move(foam));
    AddChild(group, std::move(polisher));
    AddChild(group, Frame("runner-machine", 3.0));
    return group;
}

/// A curtain of polishing strips that drops onto the items while they pass beneath.
Json Curtain() {
    Json group = Obj("Curtain");
    Json press = Obj("Press");
    press["tag"] = "PolisherDown";
    Place(press, V3(0, 0.7125002, 0));
    // The offset is relative to the press: 0.7125 + 0.4 puts the centre at about 1.11, so at rest
    // the trigger covers about 0.51 to 1.71. It moves down with the press.
    AddTriggerBox(press, V3(0, 0.4, 0), V3(11.6, 1.2, 1.2));
    Json strips = Obj("Strips");
    // The holding bar takes material 2, the metal, which leaves 0 and 1 for the strips to
    // alternate between.
    Json parts = Json::array({Part(RoundedBox(11.8, 0.22, 0.3, 0.08), V3(0, 1.55, 0), 2)});
    for (int i = 0; i < 16; ++i) {
        // Sixteen strips span -5.5 to 5.5 in 15 steps of about 0.73; each is 0.62 wide, which
        // leaves gaps of about 0.11. Their tops reach 1.475, just into the bar, whose underside is
        // at 1.44, so no gap shows between them.
        parts.push_back(Part(Box(0.62, 1.45, 0.04), V3(-5.5 + i * (11.0 / 15.0), 0.75, 0), i % 2));
    }
    AddMesh(strips, Composite(parts), {"runner-machine", "runner-brush", "runner-metal"});
    AddChild(press, std::move(strips));
    AddChild(group, std::move(press));
    AddChild(group, Frame("runner-metal", 2.7));
    return group;
}

/// A spinning polishing hoop over the course.
Json Ring() {
    Json r = Obj("Ring");
    r["tag"] = "Polish1";
    AddTriggerBox(r, V3(0, kReach, 0), V3(12, 1.3, 0.8));
    Json hoop = Obj("Hoop");
    // A torus lies flat by default; 90 degrees about x stand it up across the course. It is
    // centred at height 0, so the lower half is below the course and items pass through the arch
    // above. The turn about its own y spins it like a wheel.
    Place(hoop, V3(0, 0, 0), V3(90, 0, 0));
    AddComponent(hoop, {{"type", "RotateForObs"}, {"y", true}, {"speed", 1.5}});
    Json parts = Json::array({Part(
        {{"primitive", "torus"}, {"radius", 5.3}, {"tube", 0.3}, {"segments", 64}, {"sides", 10}},
        V3(0, 0, 0))});
    for (int i = 0; i < 16; ++i) {
        const double a = i * 22.5 * kDegrees;
        parts.push_back(Part(RoundedBox(0.5, 0.5, 0.5, 0.15),
                             V3(5.3 * std::cos(a), 0, 5.3 * std::sin(a)), 1, V3(0, -i * 22.5, 0)));
    }
    AddMesh(hoop, Composite(parts), {"runner-machine", "runner-foam"});
    AddChild(r, std::move(hoop));
    return r;
}

/// A golden finish gate; its ribbon takes one item off the line at a time.
Json FinishGate() {
    Json group = Obj("FinishGate");
    Json bar = Obj("Bar");
    bar["tag"] = "FinishObstacle";
    AddTriggerBox(bar, V3(0, kReach, 0), V3(12, 1.3, 0.5));
    // Two bands, each 0.2 tall and centred at 0.6 and 0.8, meet exactly at 0.7 and read as one
    // two-coloured ribbon from 0.5 to 0.9.
    AddMesh(bar,
            Composite(Json::array({Part(Box(11.8, 0.2, 0.06), V3(0, 0.6, 0)),
                                   Part(Box(11.8, 0.2, 0.06), V3(0, 0.8, 0), 1)})),
            {"runner-finish", "runner-stripe"});
    AddChild(group, std::move(bar));
    Json burst =
        Burst("Burst", "confetti", Json::array({"#F2545B", "#F7C548", "#3C91E6", "#2EC4B6"}), 30);
    // Overrides the speed in the object that Burst returned. It relies on the particles being that
    // object's first component, and must run before the move below hands the object over.
    burst["components"][0]["startSpeed"] = Json::array({4, 7});
    AddChild(group, std::move(burst));
    AddChild(group, Frame("runner-finish", 3.2));
    return group;
}

} // namespace

// The files come out in a fixed order, gems, pickups, then the single prefabs, so that runs can be
// compared. The names given here are the ones other content must use as "prefabs/runner/" paths.
std::vector<GeneratedFile> Prefabs() {
    std::vector<GeneratedFile> files;
    auto add = [&files](const std::string& name, const Json& t) {
        files.push_back({"prefabs/runner/" + name + ".json", Text(t)});
    };
    for (const Colour& c : kGemColours) {
        add(std::string("gem-") + c.name, Gem(c.name));
    }
    for (const Colour& c : kGemColours) {
        add(std::string("pickup-") + c.name, Pickup(c.name));
    }
    add("item", Item());
    add("spinner", Spinner());
    add("cracker", Cracker());
    add("brush-right", SideBrush(true));
    add("brush-left", SideBrush(false));
    add("top-brush", TopBrush());
    add("curtain", Curtain());
    add("ring", Ring());
    add("finish-gate", FinishGate());
    return files;
}

} // namespace runner_courses
