// What the runner's content files are built from: the heights and sizes the courses share, the
// JSON writer with its stable layout, and small builders of objects, meshes, colliders and
// particles. Internal to the generator.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Courses.h"

namespace runner_courses {

using Json = nlohmann::ordered_json;

// Heights: the course surface is at y -3.64, where the line's items stand and where thrown
// items and knocked-off pieces come down; the runner rides 0.53 below it, so that its leader
// point (0.53 above the runner) is on the surface. The course runs along +z from the origin,
// 12 units wide (x from -6 to 6).
inline constexpr double kSurface = -3.64;      // course surface, y
inline constexpr double kRunnerHeight = -4.17; // the runner, y
inline constexpr double kLeaderHeight = 0.53;  // the leader point above the runner
inline constexpr double kHalfWidth = 6.0;      // of the course
inline constexpr double kTrackDepth = 1.5;     // the course is a raised platform this thick
inline constexpr double kSteerHalfWidth = 4.2; // the leader point's reach to either side
inline constexpr double kPhysicsRate = 50;     // steps per second
inline constexpr double kFrameRate = 60;       // frames per second the level asks for
inline constexpr double kItemGap = 1.35;       // units between running items
inline constexpr double kReach = 0.6;          // items and course objects are hit from this height
inline constexpr double kFinishLength =
    75; // finish floor past its first gate: thrown items land on it
inline constexpr double kDegrees = 3.14159265358979323846 / 180; // radians per degree

// ---- JSON text ----------------------------------------------------------------------------------
/// Numbers rounded to 4 decimals, whole ones written as integers.
Json Num(double v);
Json V3(double x, double y, double z);
/// The file's text: short values on one line, others one member or item per line.
std::string Text(const Json& v);
/// On one line.
std::string Flat(const Json& v);

// ---- objects
// --------------------------------------------------------------------------------------
Json Obj(const std::string& name);
Json& Place(Json& o, Json position, Json rotation = nullptr, Json scale = nullptr);
void AddComponent(Json& o, Json component);
void AddChild(Json& o, Json child);
/// An instance of a template; it keeps the template's own name unless given another.
Json Nested(const std::string& templatePath, const std::string& name = {});
/// `o` placed at (x, y, z) under its parent.
Json At(Json o, double x, double y, double z);

// ---- meshes, colliders, particles
// -------------------------------------------------------------------
/// A mesh with one material per slot ("runner-track" is materials/runner-track).
void AddMesh(Json& o, Json mesh, std::vector<std::string> materials);
Json Box(double x, double y, double z);
Json RoundedBox(double x, double y, double z, double radius);
Json Cylinder(double radius, double height, int segments = 24);
Json Part(Json mesh, Json position, int material = 0, Json rotation = nullptr,
          Json scale = nullptr);
Json Composite(Json parts);
void AddTriggerBox(Json& o, Json center, Json size);
/// Particles that wait for a station or an obstacle to start them.
Json Particles(const std::string& preset, Json fields);
/// A short puff where an obstacle or gate takes an item.
Json Burst(const std::string& name, const std::string& preset, Json colours, int count);
/// Two posts and a beam across the course, `height` high.
Json Frame(const std::string& material, double height);

// ---- the shared pieces (Prefabs.cpp)
// ----------------------------------------------------------------
std::vector<GeneratedFile> Materials();
std::vector<GeneratedFile> Prefabs();
/// The gem model of one colour: also the stack's InstanObj.
std::string GemPath(const std::string& colour);
Json ObstacleColours();

} // namespace runner_courses
