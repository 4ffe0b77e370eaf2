// A label set in play while the game traces (it always does: the run's summary listens) takes
// nothing from the heap, however long its path in the hierarchy: the trace's room for the
// path is made when the label is.
#include <gtest/gtest.h>

#include <string>

#include "AllocationCounter.h"
#include "UiTestScene.h"
#include "engine/core/Trace.h"
#include "engine/ui/Text.h"

namespace {

using namespace engine;
using namespace engine::testing;

TEST(TextAllocationTest, ATracedLabelWithALongPathIsSetWithoutAllocating) {
    ContentLibrary content;
    UiScene scene;
    size_t traced = 0;
    trace::SetSink([&traced](const trace::Entry&) { ++traced; });
    // Longer than any path a label of this binary had before (the trace's buffer for it has to
    // grow), while the whole line stays within the trace's own line buffer.
    const std::string name(60, 'p');
    SceneObject& holder = scene.Element(name);
    SceneObject& money = scene.Element(name + "-money", {}, &holder);
    Text& label = money.Add<Text>();
    scene.Frame();

    trace::Record("warm", {}); // the trace's line buffer, made once
    const size_t before = traced;
    testing_alloc::StartCounting();
    label.SetText("1250");
    const size_t allocations = testing_alloc::StopCounting();
    trace::SetSink(nullptr);
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(traced, before + 1) << "the change is traced";
    EXPECT_EQ(label.text(), "1250");
}

} // namespace
