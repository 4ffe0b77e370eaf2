// A traced label names its object in each change: the room for that path is made with the
// label, so that setting its text in play takes nothing from the heap, however deep it sits.
#include <gtest/gtest.h>

#include <string>

#include "AllocationCounter.h"
#include "engine/core/Engine.h"
#include "engine/core/Trace.h"
#include "engine/ui/Text.h"

namespace {

using namespace engine;

TEST(TextTraceTest, ATracedLabelShownInPlayIsSetWithoutHeapAllocation) {
    size_t lines = 0;
    bool named = false;
    trace::SetSink([&](std::string_view line) {
        ++lines;
        named = named || line.find("/InstructionLabel\"") != std::string_view::npos;
    });
    // The trace's own line has grown to such a length before (a scene's load records more).
    trace::Record("warm", {{"text", std::string(2000, 'x')}});
    lines = 0;
    {
        World world;
        // Deeper, with longer names, than any path traced before in this run.
        SceneObject* parent = nullptr;
        SceneObject* panel = nullptr;
        for (int depth = 0; depth < 12; ++depth) {
            parent = &world.CreateObject(
                "a-panel-with-a-name-long-enough-to-outgrow-" + std::to_string(depth), parent);
            panel = panel ? panel : parent;
        }
        panel->SetActive(false); // the tutorial waits to be shown
        SceneObject& label = world.CreateObject("InstructionLabel", parent);
        Text& text = label.Add<Text>();

        testing_alloc::StartCounting();
        panel->SetActive(true);
        text.SetText("HOLD TO POUR");
        const size_t allocations = testing_alloc::StopCounting();
        EXPECT_EQ(allocations, 0u);
    }
    trace::SetSink(nullptr);
    EXPECT_EQ(lines, 1u);
    EXPECT_TRUE(named) << "the change names the label";
}

} // namespace
