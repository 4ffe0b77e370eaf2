// The OpenGL backend (3.3 core on the desktop, ES 3.0 on phones; the same shader files run on
// both). It draws a RenderFrame: opaque meshes, the skybox, the contact shadows, transparent
// meshes back to front, particles as camera-facing quads, then the UI's quads with their
// fills. Meshes and textures are uploaded on first use and again when they change (textures
// only in their dirty part).
//
// Create it with a current GL context (the window host makes one) and keep that context
// current while drawing. Nothing of GL shows in this header.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "engine/render/RenderFrame.h"

namespace engine {

struct GlRendererOptions {
    std::string shaderDir; ///< the content's shaders/ folder
    bool gles = false;     ///< the context is OpenGL ES 3.0
    /// Look for changed shader files about once a second and rebuild their programs.
    bool hotReload = false;
    /// Draw the frame's contact shadows (off: what they cost shows in a benchmark).
    bool contactShadows = true;
};

class GlRenderer final : public RenderBackend {
public:
    /// Compiles the built-in programs; an error names the shader file and the compiler's words.
    static Result<std::unique_ptr<GlRenderer>> Create(const GlRendererOptions& options);
    ~GlRenderer() override;

    void Draw(const RenderFrame& frame) override;
    RenderStats stats() const override;

    /// Rebuilds every program from its files; a program that fails keeps its old build.
    void ReloadShaders();
    /// Rebuilds only the programs whose files changed since their build; returns the errors of
    /// those that fail (each keeps its old build).
    std::vector<std::string> ReloadChangedShaders();
    /// Waits until the GPU has drawn everything asked of it (benchmarks time whole frames).
    void Finish();
    /// The pixels of the frame just drawn (RGBA8, the top row first), before it is presented.
    bool ReadPixels(int& width, int& height, std::vector<uint8_t>& rgba) const;

    struct Impl;

private:
    explicit GlRenderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> _impl;
};

/// Writes RGBA8 pixels (top row first) as a PNG file.
Status WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);
/// Reads the frame just drawn and writes it as a PNG (the --screenshot option).
Status SaveScreenshot(const GlRenderer& renderer, const std::string& path);

} // namespace engine
