// [SECTION] index: programs (load, uniforms) · meshes · textures · passes (sky, meshes,
// particles, UI) · read-back and PNG.
#include "engine/render/gl/GlRenderer.h"

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h> // WebGL 2: every call used here is in OpenGL ES 3.0
#else
#include <epoxy/gl.h>
#endif

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/image/Texture.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ShaderSource.h"
#include "engine/render/StaticLayer.h"
#include "engine/ui/UiDrawList.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Meshes and textures not drawn for this many frames give their GPU memory back.
constexpr uint64_t kEvictAfterFrames = 120;
constexpr int kHotReloadEveryFrames = 60;

// ---- [SECTION] programs ------------------------------------------------------------------------

struct MaterialUniform {
    std::string name;
    GLint location = -1;
    GLenum type = GL_FLOAT;
    Vec4 fallback{1};
    GLint unit = 0; // samplers
};

struct Program {
    GLuint id = 0;
    std::vector<MaterialUniform> material;
    GLint model = -1, normalMatrix = -1, viewProj = -1, cameraPos = -1, lightDir = -1,
          lightColor = -1, ambientSky = -1, ambientGround = -1, time = -1, screenSize = -1,
          texture = -1;
    /// A sky that writes every pixel at the far plane (the shared screen-covering triangle and
    /// no discard): drawn after the opaque meshes, it can stand in for clearing the colour.
    bool coversScreen = false;
    fs::file_time_type stamp{};
};

Result<std::string> ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return Error{"cannot read " + path.string()};
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

fs::file_time_type NewestStamp(const fs::path& dir, const std::string& name) {
    std::error_code ec;
    // Not file_time_type{}: the file clock's zero may lie after every real file time.
    fs::file_time_type newest = fs::file_time_type::min();
    for (const char* ext : {".vert", ".frag"}) {
        const auto t = fs::last_write_time(dir / (name + ext), ec);
        if (!ec && t > newest) {
            newest = t;
        }
    }
    // Shared includes count for every program.
    for (const char* include : {"lighting.glsl", "mesh.vert.glsl", "skybox.vert.glsl"}) {
        const auto t = fs::last_write_time(dir / include, ec);
        if (!ec && t > newest) {
            newest = t;
        }
    }
    return newest;
}

Result<GLuint> Compile(GLenum stage, const std::string& source, const std::string& file) {
    const GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
        glGetShaderInfoLog(shader, length, nullptr, log.data());
        glDeleteShader(shader);
        return Error{file + ": " + log.c_str()};
    }
    return shader;
}

Result<Program> BuildProgram(const fs::path& dir, const std::string& name, bool desktop) {
    const ShaderFileReader readInclude = [&](std::string_view include) {
        return ReadText(dir / std::string(include));
    };
    Program program;
    GLuint stages[2] = {0, 0};
    std::vector<UniformDefault> defaults;
    const GLenum kinds[2] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER};
    const char* exts[2] = {".vert", ".frag"};
    for (int i = 0; i < 2; ++i) {
        const std::string file = "shaders/" + name + exts[i];
        Result<std::string> text = ReadText(dir / (name + exts[i]));
        if (!text) {
            return Error{text.error()};
        }
        Result<std::string> prepared = PrepareShaderSource(*text, file, desktop, readInclude);
        if (!prepared) {
            return Error{prepared.error()};
        }
        for (UniformDefault& d : ParseUniformDefaults(*prepared)) {
            defaults.push_back(std::move(d));
        }
        if (kinds[i] == GL_VERTEX_SHADER) {
            program.coversScreen = text->find("#include \"skybox.vert.glsl\"") != std::string::npos;
        } else if (prepared->find("discard") != std::string::npos) {
            program.coversScreen = false;
        }
        Result<GLuint> shader = Compile(kinds[i], *prepared, file);
        if (!shader) {
            if (stages[0]) {
                glDeleteShader(stages[0]);
            }
            return Error{shader.error()};
        }
        stages[i] = *shader;
    }
    program.id = glCreateProgram();
    glAttachShader(program.id, stages[0]);
    glAttachShader(program.id, stages[1]);
    glLinkProgram(program.id);
    glDeleteShader(stages[0]);
    glDeleteShader(stages[1]);
    GLint ok = 0;
    glGetProgramiv(program.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program.id, GL_INFO_LOG_LENGTH, &length);
        std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
        glGetProgramInfoLog(program.id, length, nullptr, log.data());
        glDeleteProgram(program.id);
        return Error{"shaders/" + name + ": link: " + log.c_str()};
    }

    auto location = [&](const char* uniform) { return glGetUniformLocation(program.id, uniform); };
    program.model = location("u_model");
    program.normalMatrix = location("u_normalMatrix");
    program.viewProj = location("u_viewProj");
    program.cameraPos = location("u_cameraPos");
    program.lightDir = location("u_lightDir");
    program.lightColor = location("u_lightColor");
    program.ambientSky = location("u_ambientSky");
    program.ambientGround = location("u_ambientGround");
    program.time = location("u_time");
    program.screenSize = location("u_screenSize");
    program.texture = location("u_texture");

    // The material's uniforms are those the compiler kept, with the file's defaults.
    GLint count = 0;
    glGetProgramiv(program.id, GL_ACTIVE_UNIFORMS, &count);
    GLint unit = 0;
    for (GLint i = 0; i < count; ++i) {
        char buffer[128];
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program.id, static_cast<GLuint>(i), sizeof buffer, &length, &size, &type,
                           buffer);
        if (length <= 0 || buffer[0] != '_') {
            continue;
        }
        MaterialUniform u;
        u.name.assign(buffer, static_cast<size_t>(length));
        u.location = glGetUniformLocation(program.id, buffer);
        u.type = type;
        // Without a note in the file: floats 0, colours and textures white.
        u.fallback = type == GL_FLOAT ? Vec4(0) : Vec4(1);
        for (const UniformDefault& d : defaults) {
            if (d.name == u.name) {
                u.fallback = d.value;
            }
        }
        if (type == GL_SAMPLER_2D) {
            u.unit = unit++;
        }
        program.material.push_back(std::move(u));
    }
    program.stamp = NewestStamp(dir, name);
    return program;
}

// ---- [SECTION] meshes and textures -------------------------------------------------------------

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    const Mesh* mesh = nullptr;
    uint32_t version = 0;
    // What went up: the sub-meshes' indices one after the other, in the mesh's order.
    uint32_t subMeshCount = 0, indexCount = 0;
    uint64_t lastFrame = 0;
};

/// The GPU meshes by renderer id: open addressing (linear probing) in room made ahead, so that
/// a new object's first upload (a poured piece, a cut's halves) allocates nothing.
class MeshTable {
public:
    explicit MeshTable(size_t size) : _slots(size), _old(size) {}
    /// The entry for `key`, made (empty) if there is none.
    GpuMesh& operator[](uint64_t key) {
        if ((_used + 1) * 2 > _slots.size()) {
            Rebuild(_slots.size() * 2, [](const GpuMesh&) { return true; });
        }
        return Insert(_slots, key, _used);
    }
    /// Keeps the entries `keep` says yes to (the others are the caller's to free first).
    template <class Keep> void Filter(Keep keep) { Rebuild(_slots.size(), keep); }
    template <class F> void ForEach(F f) {
        for (Slot& slot : _slots) {
            if (slot.used) {
                f(slot.mesh);
            }
        }
    }

private:
    struct Slot {
        uint64_t key = 0;
        bool used = false;
        GpuMesh mesh;
    };
    static GpuMesh& Insert(std::vector<Slot>& slots, uint64_t key, size_t& used) {
        uint64_t h = key * 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
        const size_t mask = slots.size() - 1;
        for (size_t i = static_cast<size_t>(h) & mask;; i = (i + 1) & mask) {
            Slot& slot = slots[i];
            if (!slot.used) {
                slot = {key, true, GpuMesh{}};
                ++used;
                return slot.mesh;
            }
            if (slot.key == key) {
                return slot.mesh;
            }
        }
    }
    // Linear probing cannot leave holes in a run, so dropping entries rebuilds the table.
    template <class Keep> void Rebuild(size_t size, Keep keep) {
        _old.swap(_slots);
        _slots.assign(size, Slot{});
        _used = 0;
        for (const Slot& old : _old) {
            if (old.used && keep(old.mesh)) {
                Insert(_slots, old.key, _used) = old.mesh;
            }
        }
        _old.assign(size, Slot{});
    }
    std::vector<Slot> _slots, _old;
    size_t _used = 0;
};

struct GpuTexture {
    GLuint id = 0;
    int width = 0, height = 0;
    uint32_t sizeVersion = 0;
    bool linear = true, repeat = false;
    uint64_t lastFrame = 0;
};

struct MeshVertex {
    float position[3];
    float normal[3];
    float uv[2];
};

struct UiVertex {
    float position[2]; // screen pixels
    float uv[2];
    float color[4];
};

struct ParticleVertex {
    float position[3];
    float uv[2];
    float color[4];
    float look;
};

} // namespace

// ---- [SECTION] the renderer ---------------------------------------------------------------------

struct GlRenderer::Impl {
    GlRendererOptions options;
    std::unordered_map<std::string, Program> programs;
    std::unordered_map<std::string, bool> failed; // programs reported missing or broken
    MeshTable meshes{2048};
    std::unordered_map<const Texture*, GpuTexture> textures;
    GLuint white = 0, black = 0, gray = 0;
    GLuint emptyVao = 0;
    GLuint dynamicVao = 0, dynamicVbo = 0, dynamicIbo = 0; // particles
    GLuint uiVao = 0, uiVbo = 0, uiIbo = 0;
    std::vector<MeshVertex> meshScratch;
    std::vector<uint32_t> indexScratch;
    std::vector<ParticleVertex> particleVertices;
    std::vector<uint32_t> particleIndices;
    std::vector<UiVertex> uiVertices;
    std::vector<uint32_t> uiIndices;
    RenderStats stats;
    uint64_t frame = 0;
    int width = 0, height = 0;
    StaticLayer layer;
    GLuint layerFbo = 0, layerColor = 0, layerDepth = 0;
    int layerWidth = 0, layerHeight = 0;
    // What has drawn into the picture's target once already (see WarmLayer): the programs of
    // opaque and of see-through draws, and the sky, shadows and copies.
    std::vector<const Program*> warmedOpaque, warmedTransparent;
    bool warmedRest = false;
    std::vector<uint8_t> warmMarks;

    const Program* Get(const std::string& name);
    GLuint TextureFor(const Texture* t);
    GpuMesh* MeshFor(const DrawItem& item);
    void SetFrameUniforms(const Program& p, const RenderFrame& f);
    void SetMaterialUniforms(const Program& p, const Material* m);
    void DrawSky(const RenderFrame& f);
    /// With `marks`, only the items whose mark is `want`.
    void DrawItems(const std::vector<DrawItem>& items, const RenderFrame& f,
                   const std::vector<uint8_t>* marks = nullptr, uint8_t want = 0);
    void DrawParticles(const RenderFrame& f);
    /// Binds `p` with the frame's uniforms and uploads the quads gathered in
    /// particleVertices/particleIndices into the dynamic buffers, ready to draw.
    void UseDynamicQuads(const Program& p, const RenderFrame& f);
    void DrawShadows(const RenderFrame& f, const std::vector<uint8_t>* marks = nullptr,
                     uint8_t want = 0);
    bool PrepareLayer(int w, int h);
    void ReleaseLayer();
    void DrawLayerPicture(const RenderFrame& f, const StaticLayer::Plan& plan);
    void CopyLayer(const RenderFrame& f, const StaticLayer::Plan& plan);
    /// Draws one more of the frame's programs into the picture's target; false when none is left.
    bool WarmLayer(const RenderFrame& f);
    void DrawUi(const RenderFrame& f);
    void Evict();
    std::vector<std::string> HotReload();
};

const Program* GlRenderer::Impl::Get(const std::string& name) {
    if (auto it = programs.find(name); it != programs.end()) {
        return &it->second;
    }
    if (failed.count(name)) {
        return nullptr;
    }
    Result<Program> built = BuildProgram(options.shaderDir, name, !options.gles);
    if (!built) {
        LogDiagnostic("renderer: " + built.error());
        failed[name] = true;
        return nullptr;
    }
    return &programs.emplace(name, std::move(*built)).first->second;
}

GLuint GlRenderer::Impl::TextureFor(const Texture* t) {
    if (!t || t->width() <= 0 || t->height() <= 0) {
        return white;
    }
    GpuTexture& g = textures[t];
    g.lastFrame = frame;
    const bool resized = !g.id || g.width != t->width() || g.height != t->height() ||
                         g.sizeVersion != t->sizeVersion();
    if (!g.id) {
        glGenTextures(1, &g.id);
    }
    glBindTexture(GL_TEXTURE_2D, g.id);
    if (resized || g.linear != t->linearFilter || g.repeat != t->repeat) {
        const GLint filter = t->linearFilter ? GL_LINEAR : GL_NEAREST;
        const GLint wrap = t->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        g.linear = t->linearFilter;
        g.repeat = t->repeat;
    }
    // The texture's owner marks what it changed; only that part goes to the GPU, and the mark
    // is the renderer's to clear (the pixels themselves stay the owner's).
    auto* texture = const_cast<Texture*>(t);
    if (resized) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width(), t->height(), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, t->pixels().data());
        g.width = t->width();
        g.height = t->height();
        g.sizeVersion = t->sizeVersion();
        texture->ClearDirty();
        ++stats.textureUploads;
    } else if (!t->dirty().empty()) {
        const Texture::Rect& r = t->dirty();
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, t->width());
        glTexSubImage2D(GL_TEXTURE_2D, 0, r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0, GL_RGBA,
                        GL_UNSIGNED_BYTE, t->pixels().data() + (r.y0 * t->width() + r.x0));
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        texture->ClearDirty();
        ++stats.textureUploads;
    }
    return g.id;
}

GpuMesh* GlRenderer::Impl::MeshFor(const DrawItem& item) {
    GpuMesh& g = meshes[item.key];
    g.lastFrame = frame;
    if (g.vao && g.mesh == item.mesh && g.version == item.mesh->version()) {
        return &g;
    }
    const Mesh& m = *item.mesh;
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        const GLsizei stride = sizeof(MeshVertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    } else {
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    }
    meshScratch.resize(m.vertexCount());
    for (size_t i = 0; i < m.vertexCount(); ++i) {
        MeshVertex& v = meshScratch[i];
        const Vec3 p = m.positions[i];
        const Vec3 n = i < m.normals.size() ? m.normals[i] : Vec3(0, 1, 0);
        const Vec2 uv = i < m.uvs.size() ? m.uvs[i] : Vec2(0);
        v = {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {uv.x, uv.y}};
    }
    indexScratch.clear();
    const auto vertexCount = static_cast<uint32_t>(m.vertexCount());
    for (const std::vector<uint32_t>& sub : m.subMeshes) {
        for (uint32_t index : sub) {
            // A bad index would read outside the buffer on some drivers: draw vertex 0 instead.
            indexScratch.push_back(index < vertexCount ? index : 0);
        }
    }
    g.subMeshCount = static_cast<uint32_t>(m.subMeshes.size());
    g.indexCount = static_cast<uint32_t>(indexScratch.size());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(meshScratch.size() * sizeof(MeshVertex)),
                 meshScratch.data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indexScratch.size() * sizeof(uint32_t)),
                 indexScratch.data(), GL_STATIC_DRAW);
    g.mesh = item.mesh;
    g.version = m.version();
    return &g;
}

void GlRenderer::Impl::SetFrameUniforms(const Program& p, const RenderFrame& f) {
    const Mat4 viewProj = f.camera.projection * f.camera.view;
    if (p.viewProj >= 0) {
        glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, &viewProj[0][0]);
    }
    if (p.cameraPos >= 0) {
        glUniform3fv(p.cameraPos, 1, &f.camera.position[0]);
    }
    if (p.lightDir >= 0) {
        glUniform3fv(p.lightDir, 1, &f.lightDirection[0]);
    }
    if (p.lightColor >= 0) {
        glUniform3fv(p.lightColor, 1, &f.lightColor[0]);
    }
    if (p.ambientSky >= 0) {
        glUniform3fv(p.ambientSky, 1, &f.ambientSky[0]);
    }
    if (p.ambientGround >= 0) {
        glUniform3fv(p.ambientGround, 1, &f.ambientGround[0]);
    }
    if (p.time >= 0) {
        glUniform1f(p.time, f.time);
    }
    if (p.screenSize >= 0) {
        glUniform2f(p.screenSize, static_cast<float>(f.width), static_cast<float>(f.height));
    }
}

void GlRenderer::Impl::SetMaterialUniforms(const Program& p, const Material* m) {
    for (const MaterialUniform& u : p.material) {
        switch (u.type) {
        case GL_FLOAT: {
            float v = u.fallback.x;
            for (const Material::FloatProperty& f : m->floats()) {
                if (f.name == u.name) {
                    v = f.value;
                }
            }
            glUniform1f(u.location, v);
            break;
        }
        case GL_FLOAT_VEC3:
        case GL_FLOAT_VEC4: {
            Vec4 v = u.fallback;
            for (const Material::ColorProperty& c : m->colors()) {
                if (c.name == u.name) {
                    v = c.value;
                }
            }
            if (u.type == GL_FLOAT_VEC3) {
                glUniform3fv(u.location, 1, &v[0]);
            } else {
                glUniform4fv(u.location, 1, &v[0]);
            }
            break;
        }
        case GL_SAMPLER_2D: {
            const Texture* t = nullptr;
            for (const Material::TextureProperty& tp : m->textures()) {
                if (tp.name == u.name) {
                    t = tp.value;
                }
            }
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u.unit));
            GLuint id = t                      ? TextureFor(t)
                        : u.fallback.r < 0.25f ? black
                        : u.fallback.r < 0.75f ? gray
                                               : white;
            glBindTexture(GL_TEXTURE_2D, id);
            glUniform1i(u.location, u.unit);
            break;
        }
        default:
            break;
        }
    }
    glActiveTexture(GL_TEXTURE0);
}

// ---- [SECTION] passes --------------------------------------------------------------------------

void GlRenderer::Impl::DrawSky(const RenderFrame& f) {
    if (!f.skybox) {
        return;
    }
    const Program* p = Get(f.skybox->shader);
    if (!p) {
        return;
    }
    glUseProgram(p->id);
    SetMaterialUniforms(*p, f.skybox);
    // Drawn after the opaque meshes at the far plane, so that only uncovered pixels pay for it.
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
    ++stats.triangles;
    glDepthMask(GL_TRUE);
}

void GlRenderer::Impl::DrawItems(const std::vector<DrawItem>& items, const RenderFrame& f,
                                 const std::vector<uint8_t>* marks, uint8_t want) {
    const Program* current = nullptr;
    const std::string* currentShader = nullptr;
    const Material* currentMaterial = nullptr;
    for (size_t i = 0; i < items.size(); ++i) {
        if (marks && (*marks)[i] != want) {
            continue;
        }
        const DrawItem& item = items[i];
        if (!currentShader || *currentShader != item.material->shader) {
            currentShader = &item.material->shader;
            current = Get(item.material->shader);
            currentMaterial = nullptr;
            if (current) {
                glUseProgram(current->id);
                SetFrameUniforms(*current, f);
            }
        }
        if (!current) {
            continue;
        }
        if (item.material != currentMaterial) {
            SetMaterialUniforms(*current, item.material);
            if (!currentMaterial || currentMaterial->doubleSided != item.material->doubleSided) {
                if (item.material->doubleSided) {
                    glDisable(GL_CULL_FACE);
                } else {
                    glEnable(GL_CULL_FACE);
                }
            }
            currentMaterial = item.material;
        }
        GpuMesh* mesh = MeshFor(item);
        // The uploaded copy is of this version of the mesh, so its sub-meshes lie in the
        // buffer one after the other; checked against what went up all the same.
        const auto sub = static_cast<size_t>(item.subMesh);
        if (sub >= mesh->subMeshCount || sub >= item.mesh->subMeshes.size()) {
            continue;
        }
        size_t first = 0;
        for (size_t k = 0; k < sub; ++k) {
            first += item.mesh->subMeshes[k].size();
        }
        const size_t count = item.mesh->subMeshes[sub].size();
        if (first + count > mesh->indexCount) {
            continue;
        }
        glBindVertexArray(mesh->vao);
        if (current->model >= 0) {
            glUniformMatrix4fv(current->model, 1, GL_FALSE, &item.model[0][0]);
        }
        if (current->normalMatrix >= 0) {
            const Mat3 normal = glm::transpose(glm::inverse(Mat3(item.model)));
            glUniformMatrix3fv(current->normalMatrix, 1, GL_FALSE, &normal[0][0]);
        }
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(first) * sizeof(uint32_t)));
        ++stats.drawCalls;
        stats.triangles += static_cast<int>(count / 3);
    }
}

void GlRenderer::Impl::DrawParticles(const RenderFrame& f) {
    if (f.particles.empty()) {
        return;
    }
    const Program* p = Get("particle");
    if (!p) {
        return;
    }
    particleVertices.clear();
    particleIndices.clear();
    for (const ParticleSystem* system : f.particles) {
        const float look = system->look == ParticleLook::SoftDisc ? 1.0f : 0.0f;
        for (const Particle& particle : system->particles()) {
            const Color c = system->ColorOf(particle);
            const float half = system->SizeOf(particle) * 0.5f;
            const float a = particle.rotation * kDegToRad;
            // Paper turns over as it falls: its height on screen swings with the flip phase.
            const float flip =
                look > 0.5f ? 1.0f : std::max(std::fabs(std::cos(particle.flipPhase)), 0.15f);
            const Vec3 right = (f.camera.right * std::cos(a) + f.camera.up * std::sin(a)) * half;
            const Vec3 up =
                (f.camera.up * std::cos(a) - f.camera.right * std::sin(a)) * half * flip;
            const auto base = static_cast<uint32_t>(particleVertices.size());
            const Vec3 corners[4] = {particle.position - right - up, particle.position - right + up,
                                     particle.position + right + up,
                                     particle.position + right - up};
            const float uvs[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
            for (int k = 0; k < 4; ++k) {
                particleVertices.push_back({{corners[k].x, corners[k].y, corners[k].z},
                                            {uvs[k][0], uvs[k][1]},
                                            {c.r, c.g, c.b, c.a},
                                            look});
            }
            for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) {
                particleIndices.push_back(base + i);
            }
        }
    }
    UseDynamicQuads(*p, f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(particleIndices.size()), GL_UNSIGNED_INT,
                   nullptr);
    glDepthMask(GL_TRUE);
    ++stats.drawCalls;
    stats.triangles += static_cast<int>(particleIndices.size() / 3);
}

void GlRenderer::Impl::UseDynamicQuads(const Program& p, const RenderFrame& f) {
    glUseProgram(p.id);
    SetFrameUniforms(p, f);
    glBindVertexArray(dynamicVao);
    glBindBuffer(GL_ARRAY_BUFFER, dynamicVbo);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(particleVertices.size() * sizeof(ParticleVertex)),
                 particleVertices.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, dynamicIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(particleIndices.size() * sizeof(uint32_t)),
                 particleIndices.data(), GL_STREAM_DRAW);
}

void GlRenderer::Impl::DrawShadows(const RenderFrame& f, const std::vector<uint8_t>* marks,
                                   uint8_t want) {
    if (f.shadows.empty()) {
        return;
    }
    const Program* p = Get("shadow");
    if (!p) {
        return;
    }
    particleVertices.clear();
    particleIndices.clear();
    for (size_t b = 0; b < f.shadows.size(); ++b) {
        if (marks && (*marks)[b] != want) {
            continue;
        }
        const ShadowBlob& blob = f.shadows[b];
        const auto base = static_cast<uint32_t>(particleVertices.size());
        const float uvs[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        for (const auto& uv : uvs) {
            const Vec3 at = blob.center +
                            Vec3((uv[0] * 2 - 1) * blob.radii.x, 0, (uv[1] * 2 - 1) * blob.radii.y);
            particleVertices.push_back(
                {{at.x, at.y, at.z}, {uv[0], uv[1]}, {0, 0, 0, blob.strength}, 0});
        }
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) {
            particleIndices.push_back(base + i);
        }
    }
    if (particleIndices.empty()) {
        return;
    }
    UseDynamicQuads(*p, f);
    // Multiplied into what is drawn: darker where something lies under it, the sky included.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ZERO, GL_SRC_COLOR);
    glDisable(GL_CULL_FACE); // seen from above or, through glass, from below
    glDepthMask(GL_FALSE);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(particleIndices.size()), GL_UNSIGNED_INT,
                   nullptr);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    ++stats.drawCalls;
    stats.triangles += static_cast<int>(particleIndices.size() / 3);
}

void GlRenderer::Impl::DrawUi(const RenderFrame& f) {
    if (!f.ui || f.ui->quads.empty()) {
        return;
    }
    const Program* p = Get("ui");
    if (!p) {
        return;
    }
    glUseProgram(p->id);
    SetFrameUniforms(*p, f);
    if (p->texture >= 0) {
        glUniform1i(p->texture, 0);
    }
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo);

    // Consecutive quads with the same texture go in one draw; order is kept (back to front).
    uiVertices.clear();
    uiIndices.clear();
    const Texture* batchTexture = nullptr;
    auto flush = [&] {
        if (uiIndices.empty()) {
            return;
        }
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, TextureFor(batchTexture));
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiVertices.size() * sizeof(UiVertex)),
                     uiVertices.data(), GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(uiIndices.size() * sizeof(uint32_t)), uiIndices.data(),
                     GL_STREAM_DRAW);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(uiIndices.size()), GL_UNSIGNED_INT,
                       nullptr);
        ++stats.drawCalls;
        stats.triangles += static_cast<int>(uiIndices.size() / 3);
        uiVertices.clear();
        uiIndices.clear();
    };
    for (const UiQuad& quad : f.ui->quads) {
        if (quad.color.a <= 0.0f) {
            continue;
        }
        if (quad.texture != batchTexture) {
            flush();
            batchTexture = quad.texture;
        }
        const auto base = static_cast<uint32_t>(uiVertices.size());
        for (int k = 0; k < 4; ++k) {
            uiVertices.push_back({{quad.corners[k].x, quad.corners[k].y},
                                  {quad.uvs[k].x, quad.uvs[k].y},
                                  {quad.color.r, quad.color.g, quad.color.b, quad.color.a}});
        }
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) {
            uiIndices.push_back(base + i);
        }
    }
    flush();
    glEnable(GL_DEPTH_TEST);
}

// ---- [SECTION] the picture of still draws ------------------------------------------------------

bool GlRenderer::Impl::PrepareLayer(int w, int h) {
    if (layerFbo && layerWidth == w && layerHeight == h) {
        return true;
    }
    ReleaseLayer();
    glGenFramebuffers(1, &layerFbo);
    glGenTextures(1, &layerColor);
    glGenTextures(1, &layerDepth);
    glBindTexture(GL_TEXTURE_2D, layerColor);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, layerDepth);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, w, h, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, layerFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, layerColor, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, layerDepth, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (!complete) {
        LogDiagnostic("renderer: no off-screen picture on this GL; every frame is drawn whole");
        ReleaseLayer();
        options.staticLayer = false;
        return false;
    }
    layerWidth = w;
    layerHeight = h;
    return true;
}

void GlRenderer::Impl::ReleaseLayer() {
    if (layerFbo) {
        glDeleteFramebuffers(1, &layerFbo);
        glDeleteTextures(1, &layerColor);
        glDeleteTextures(1, &layerDepth);
    }
    layerFbo = layerColor = layerDepth = 0;
    layerWidth = layerHeight = 0;
    layer.Invalidate();
    warmedOpaque.clear();
    warmedTransparent.clear();
    warmedRest = false;
}

void GlRenderer::Impl::DrawLayerPicture(const RenderFrame& f, const StaticLayer::Plan& plan) {
    glBindFramebuffer(GL_FRAMEBUFFER, layerFbo);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawItems(f.opaque, f, &plan.opaque, 1);
    DrawSky(f);
    if (options.contactShadows) {
        DrawShadows(f, &plan.shadows, 1);
    }
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    DrawItems(f.transparent, f, &plan.transparent, 1);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlRenderer::Impl::CopyLayer(const RenderFrame& f, const StaticLayer::Plan& plan) {
    const Program* colour = Get("layer");
    const Program* depth = Get("layer-depth");
    if (!colour || !depth) {
        return;
    }
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glBindVertexArray(emptyVao);
    // The colour everywhere, as plainly as a texture can be drawn (no depth test: the
    // software rasteriser's cheapest textured path).
    glUseProgram(colour->id);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, layerColor);
    glUniform1i(colour->texture, 0);
    glDisable(GL_DEPTH_TEST);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glEnable(GL_DEPTH_TEST);
    ++stats.drawCalls;
    ++stats.triangles;
    // The depth only where something is drawn over the picture.
    const StaticLayer::Area area = StaticLayer::LiveArea(f, plan);
    if (area.empty()) {
        return;
    }
    glUseProgram(depth->id);
    glBindTexture(GL_TEXTURE_2D, layerDepth);
    glUniform1i(depth->texture, 0);
    glEnable(GL_SCISSOR_TEST);
    glScissor(area.x0, area.y0, area.x1 - area.x0, area.y1 - area.y0);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthFunc(GL_ALWAYS);
    glDepthMask(GL_TRUE);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthFunc(GL_LEQUAL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    ++stats.drawCalls;
    ++stats.triangles;
}

namespace {
/// Triangles of the frame's meshes: only a frame with enough of them may come to keep a picture.
int FrameTriangles(const RenderFrame& f) {
    size_t indices = 0;
    for (const std::vector<DrawItem>* items : {&f.opaque, &f.transparent}) {
        for (const DrawItem& item : *items) {
            const auto sub = static_cast<size_t>(item.subMesh);
            if (sub < item.mesh->subMeshes.size()) {
                indices += item.mesh->subMeshes[sub].size();
            }
        }
    }
    return static_cast<int>(indices / 3);
}
} // namespace

// Mesa compiles a shader anew for each target format and state it meets, and the picture's
// target differs from the window's: the frame that first made the trophy room's picture took
// 24 ms on a quiet machine, against 12 ms for the same frame once its shaders were made. So a
// scene that may come to keep a picture has each of its programs draw into one pixel of the
// picture's target, in the state the picture would draw it in, in its first frame, which pays
// for the scene's load already. (Spread one program a frame over the frames before the
// picture, a single program's compiling still made a 24 ms frame.)
bool GlRenderer::Impl::WarmLayer(const RenderFrame& f) {
    const auto warmOne = [&](const std::vector<DrawItem>& items,
                             std::vector<const Program*>& warmed) {
        for (size_t i = 0; i < items.size(); ++i) {
            const Program* p = Get(items[i].material->shader);
            if (!p || std::find(warmed.begin(), warmed.end(), p) != warmed.end()) {
                continue;
            }
            warmMarks.assign(items.size(), 0);
            for (size_t k = i; k < items.size(); ++k) {
                warmMarks[k] = items[k].material->shader == items[i].material->shader;
            }
            warmed.push_back(p);
            return true;
        }
        return false;
    };
    const bool opaque = warmOne(f.opaque, warmedOpaque);
    const bool transparent = !opaque && warmOne(f.transparent, warmedTransparent);
    const bool rest = !opaque && !transparent && !warmedRest;
    if (!opaque && !transparent && !rest) {
        return false;
    }
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    glBindFramebuffer(GL_FRAMEBUFFER, layerFbo);
    if (opaque) {
        DrawItems(f.opaque, f, &warmMarks, 1);
    } else if (transparent) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        DrawItems(f.transparent, f, &warmMarks, 1);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    } else {
        warmedRest = true;
        DrawSky(f);
        if (options.contactShadows) {
            DrawShadows(f);
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (rest) {
        // The copies, onto the window: the frame's own drawing covers the pixel again.
        const Program* colour = Get("layer");
        const Program* depth = Get("layer-depth");
        if (colour && depth) {
            glDisable(GL_CULL_FACE);
            glBindVertexArray(emptyVao);
            glActiveTexture(GL_TEXTURE0);
            glUseProgram(colour->id);
            glBindTexture(GL_TEXTURE_2D, layerColor);
            glUniform1i(colour->texture, 0);
            glDisable(GL_DEPTH_TEST);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            glEnable(GL_DEPTH_TEST);
            glUseProgram(depth->id);
            glBindTexture(GL_TEXTURE_2D, layerDepth);
            glUniform1i(depth->texture, 0);
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            glDepthFunc(GL_ALWAYS);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            glDepthFunc(GL_LEQUAL);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        }
    }
    glDisable(GL_SCISSOR_TEST);
    return true;
}

void GlRenderer::Impl::Evict() {
    meshes.Filter([this](const GpuMesh& m) {
        if (frame - m.lastFrame <= kEvictAfterFrames) {
            return true;
        }
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
        return false;
    });
    for (auto it = textures.begin(); it != textures.end();) {
        if (frame - it->second.lastFrame > kEvictAfterFrames) {
            glDeleteTextures(1, &it->second.id);
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
}

std::vector<std::string> GlRenderer::Impl::HotReload() {
    std::vector<std::string> errors;
    for (auto& [name, program] : programs) {
        if (NewestStamp(options.shaderDir, name) == program.stamp) {
            continue;
        }
        Result<Program> rebuilt = BuildProgram(options.shaderDir, name, !options.gles);
        if (!rebuilt) {
            LogDiagnostic("renderer: " + rebuilt.error() + " (keeping the previous build)");
            errors.push_back(rebuilt.error());
            program.stamp = NewestStamp(options.shaderDir, name);
            continue;
        }
        glDeleteProgram(program.id);
        program = std::move(*rebuilt);
        layer.Invalidate(); // the picture shows the old programs' look
        warmedOpaque.clear();
        warmedTransparent.clear();
        warmedRest = false;
    }
    failed.clear();
    return errors;
}

// ---- the public face --------------------------------------------------------------------------

namespace {
GLuint SolidTexture(uint8_t r, uint8_t g, uint8_t b) {
    GLuint id = 0;
    const uint8_t pixel[4] = {r, g, b, 255};
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    return id;
}

void VertexLayout(GLuint vao, GLuint vbo, GLuint ibo, bool particles) {
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    if (particles) {
        const GLsizei stride = sizeof(ParticleVertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(ParticleVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(ParticleVertex, uv)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(ParticleVertex, color)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(ParticleVertex, look)));
    } else {
        const GLsizei stride = sizeof(UiVertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(UiVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(UiVertex, uv)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(UiVertex, color)));
    }
    glBindVertexArray(0);
}
} // namespace

Result<std::unique_ptr<GlRenderer>> GlRenderer::Create(const GlRendererOptions& options) {
    auto impl = std::make_unique<Impl>();
    impl->options = options;
    // Every built-in program must build; a broken shader file is found at start, not mid-game.
    for (const char* name : BuiltInShaderPrograms()) {
        Result<Program> built = BuildProgram(options.shaderDir, name, !options.gles);
        if (!built) {
            for (auto& [n, p] : impl->programs) {
                glDeleteProgram(p.id);
            }
            return Error{built.error()};
        }
        impl->programs.emplace(name, std::move(*built));
    }
    impl->white = SolidTexture(255, 255, 255);
    impl->black = SolidTexture(0, 0, 0);
    impl->gray = SolidTexture(128, 128, 128);
    glGenVertexArrays(1, &impl->emptyVao);
    glGenVertexArrays(1, &impl->dynamicVao);
    glGenBuffers(1, &impl->dynamicVbo);
    glGenBuffers(1, &impl->dynamicIbo);
    VertexLayout(impl->dynamicVao, impl->dynamicVbo, impl->dynamicIbo, true);
    glGenVertexArrays(1, &impl->uiVao);
    glGenBuffers(1, &impl->uiVbo);
    glGenBuffers(1, &impl->uiIbo);
    VertexLayout(impl->uiVao, impl->uiVbo, impl->uiIbo, false);
    // Reserved once, so that a steady frame allocates nothing.
    impl->particleVertices.reserve(4 * 4096);
    impl->particleIndices.reserve(6 * 4096);
    impl->uiVertices.reserve(4 * 2048);
    impl->uiIndices.reserve(6 * 2048);
    impl->meshScratch.reserve(1 << 14);
    impl->indexScratch.reserve(1 << 16);
    impl->textures.reserve(256);
    impl->warmedOpaque.reserve(64);
    impl->warmedTransparent.reserve(64);
    impl->warmMarks.reserve(1024);
    return std::unique_ptr<GlRenderer>(new GlRenderer(std::move(impl)));
}

GlRenderer::GlRenderer(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}

GlRenderer::~GlRenderer() {
    Impl& s = *_impl;
    s.ReleaseLayer();
    for (auto& [name, p] : s.programs) {
        glDeleteProgram(p.id);
    }
    s.meshes.ForEach([](const GpuMesh& m) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    });
    for (auto& [key, t] : s.textures) {
        glDeleteTextures(1, &t.id);
    }
    const GLuint solid[3] = {s.white, s.black, s.gray};
    glDeleteTextures(3, solid);
    const GLuint vaos[3] = {s.emptyVao, s.dynamicVao, s.uiVao};
    glDeleteVertexArrays(3, vaos);
    const GLuint buffers[4] = {s.dynamicVbo, s.dynamicIbo, s.uiVbo, s.uiIbo};
    glDeleteBuffers(4, buffers);
}

void GlRenderer::Draw(const RenderFrame& f) {
    Impl& s = *_impl;
    ++s.frame;
    s.stats = {};
    s.width = f.width;
    s.height = f.height;
    if (s.options.hotReload && s.frame % kHotReloadEveryFrames == 0) {
        s.HotReload();
    }
    glViewport(0, 0, f.width, f.height);
    // Meshes wind their front faces clockwise (see Mesh.h); the view keeps that on screen.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    const Color bg = f.camera.valid ? f.camera.background : Color(0, 0, 0, 1);
    glClearColor(bg.r, bg.g, bg.b, 1);
    bool cleared = false;
    if (f.camera.valid) {
        for (const DrawItem& item : f.offView) {
            s.MeshFor(item); // kept uploaded, as if drawn
        }
        const StaticLayer::Plan* plan = nullptr;
        if (s.options.staticLayer) {
            const StaticLayer::Plan& decided = s.layer.Decide(f, [&s](const Material& m) {
                const Program* p = s.Get(m.shader);
                return p && (p->time >= 0 || p->screenSize >= 0);
            });
            if (f.sceneStart && FrameTriangles(f) >= StaticLayer::kMinTriangles &&
                s.PrepareLayer(f.width, f.height)) {
                while (s.WarmLayer(f)) {
                }
            }
            if (decided.mode != StaticLayer::Mode::Live && s.PrepareLayer(f.width, f.height)) {
                plan = &decided;
                if (decided.mode == StaticLayer::Mode::Rebuild) {
                    s.DrawLayerPicture(f, decided);
                }
                // The copy's colour covers every pixel: clearing it first would only be
                // written over (a full screen of stores on a software GL).
                const bool copies = s.Get("layer") && s.Get("layer-depth");
                glClear(copies ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                cleared = true;
                s.CopyLayer(f, decided);
                s.stats.keptTriangles = decided.pictureTriangles;
            }
        }
        if (!cleared) {
            // The sky, drawn at the far plane after the opaque meshes, writes every pixel they
            // leave, so clearing the colour first would only be written over.
            const Program* sky = f.skybox ? s.Get(f.skybox->shader) : nullptr;
            glClear(sky && sky->coversScreen ? GL_DEPTH_BUFFER_BIT
                                             : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            cleared = true;
        }
        // With a picture, only what it lacks.
        const auto* opaque = plan ? &plan->opaque : nullptr;
        const auto* transparent = plan ? &plan->transparent : nullptr;
        const auto* shadows = plan ? &plan->shadows : nullptr;
        s.DrawItems(f.opaque, f, opaque, 0);
        if (!plan) {
            s.DrawSky(f);
        }
        if (s.options.contactShadows) {
            s.DrawShadows(f, shadows, 0);
        }
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        s.DrawItems(f.transparent, f, transparent, 0);
        glDepthMask(GL_TRUE);
        glDisable(GL_CULL_FACE); // billboards and UI quads come in either winding
        s.DrawParticles(f);
        glDisable(GL_BLEND);
    }
    if (!cleared) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    s.DrawUi(f);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(0);
    if (s.frame % kEvictAfterFrames == 0) {
        s.Evict();
    }
}

RenderStats GlRenderer::stats() const {
    return _impl->stats;
}

void GlRenderer::ReloadShaders() {
    for (auto& [name, program] : _impl->programs) {
        program.stamp = {}; // forces a rebuild of every program
    }
    _impl->HotReload();
}

std::vector<std::string> GlRenderer::ReloadChangedShaders() {
    return _impl->HotReload();
}

void GlRenderer::Finish() {
    glFinish();
}

bool GlRenderer::ReadPixels(int& width, int& height, std::vector<uint8_t>& rgba) const {
    width = _impl->width;
    height = _impl->height;
    if (width <= 0 || height <= 0) {
        return false;
    }
    std::vector<uint8_t> bottomUp(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    while (glGetError() != GL_NO_ERROR) {
        // Earlier errors are not the read's; they were reported where they happened, if at all.
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    // GL counts rows from the bottom; pictures from the top.
    rgba.resize(bottomUp.size());
    const size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        std::copy_n(bottomUp.data() + static_cast<size_t>(height - 1 - y) * row, row,
                    rgba.data() + static_cast<size_t>(y) * row);
    }
    return glGetError() == GL_NO_ERROR;
}

Status SaveScreenshot(const GlRenderer& renderer, const std::string& path) {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    if (!renderer.ReadPixels(width, height, rgba)) {
        return Error{"screenshot: nothing drawn to read back"};
    }
    return WritePng(path, width, height, rgba);
}

} // namespace engine
