/*
 * Turns a "sprite" content file into a Sprite. The loader installed by RegisterSpriteKind reads
 * the file into a SpriteRecipe, gives up if any problem was recorded, and then either draws the
 * shape with GenerateSprite or decodes the named picture with LoadSpriteImage. The latter checks
 * path, file type, file size and header dimensions, in that order, before it decodes. Its failures
 * come back as text, which the loader reports under the recipe's "image" field.
 */
#include "engine/ui/Sprite.h"

#include <filesystem>

#include "engine/content/ContentFile.h"

#include <string_view>

// Our own copy of the decoder, with internal linkage, so it never collides with another
// module's.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO_WARNINGS
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace engine {
namespace {
// The names content files use for shapes; a new SpriteShape needs an entry here as well as its
// drawing code.
constexpr EnumEntry kShapes[] = {
    {"solid", static_cast<int>(SpriteShape::Solid)},
    {"rounded-rect", static_cast<int>(SpriteShape::RoundedRect)},
    {"circle", static_cast<int>(SpriteShape::Circle)},
    {"ring", static_cast<int>(SpriteShape::Ring)},
    {"hand", static_cast<int>(SpriteShape::Hand)},
    {"gear", static_cast<int>(SpriteShape::Gear)},
    {"speaker-on", static_cast<int>(SpriteShape::SpeakerOn)},
    {"speaker-off", static_cast<int>(SpriteShape::SpeakerOff)},
    {"vibration-on", static_cast<int>(SpriteShape::VibrationOn)},
    {"vibration-off", static_cast<int>(SpriteShape::VibrationOff)},
    {"coin", static_cast<int>(SpriteShape::Coin)},
    {"restart", static_cast<int>(SpriteShape::Restart)},
    {"star", static_cast<int>(SpriteShape::Star)},
    {"heart", static_cast<int>(SpriteShape::Heart)},
    {"check", static_cast<int>(SpriteShape::Check)},
    {"cross", static_cast<int>(SpriteShape::Cross)},
    {"trophy", static_cast<int>(SpriteShape::Trophy)},
};

} // namespace

// The argument only selects this overload by type. The span stays valid because the table has
// static storage.
std::span<const EnumEntry> EnumEntries(SpriteShape) {
    return kShapes;
}

void SpriteRecipe::Describe(Schema<SpriteRecipe>& s) {
    s.Field("shape", &SpriteRecipe::shape);
    s.Field("image", &SpriteRecipe::image);
    s.Field("size", &SpriteRecipe::size);
    s.Field("color", &SpriteRecipe::color);
    s.Field("accentColor", &SpriteRecipe::accentColor);
    s.Field("radius", &SpriteRecipe::radius).Min(0.0f);
    // GenerateSprite's ring runs inward from radius 0.98, so 0.18 leaves a hole of radius 0.8 and
    // 1 closes it.
    s.Field("thickness", &SpriteRecipe::thickness).Above(0.0f).Max(1.0f);
    s.Field("bottomEdge", &SpriteRecipe::bottomEdge).Min(0.0f);
    s.Field("outline", &SpriteRecipe::outline).Min(0.0f);
    s.Field("outlineColor", &SpriteRecipe::outlineColor);
    s.Field("border", &SpriteRecipe::border);
    // Both sides are judged together, and an empty string means the rule holds. It applies even
    // when an image is named, though the picture's own dimensions are used then.
    s.Rule([](const SpriteRecipe& r) {
        return r.size.x >= 1 && r.size.y >= 1 && r.size.x <= 4096 && r.size.y <= 4096
                   ? std::string()
                   : std::string("size: must be 1 to 4096 pixels on each side");
    });
}

namespace {
// At this limit a decoded picture takes 4096 x 4096 x 4 bytes, which is 64 MiB.
constexpr int kMaxImageSide = 4096; // as for drawn sprites
// The error text in LoadSpriteImage spells this limit out, so the two must change together.
constexpr uintmax_t kMaxImageFileBytes = uintmax_t{64} << 20;
} // namespace

Result<std::unique_ptr<Sprite>> LoadSpriteImage(const std::string& contentDir,
                                                const std::string& relativePath) {
    Result<std::string> file = ConfinedContentFile(contentDir, relativePath, "image");
    if (!file) {
        return Error{file.error()};
    }
    // Looked at before decoding: the header alone tells a picture too large to keep (a damaged
    // or hostile header can claim billions of pixels), and only a regular file is read at all.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(*file, ec)) {
        return Error{"image \"" + relativePath + "\": is not a regular file"};
    }
    // file_size returns the largest uintmax_t on failure, so a file that cannot be measured is
    // refused here too. The call stands left of || because it sets ec.
    if (std::filesystem::file_size(*file, ec) > kMaxImageFileBytes || ec) {
        return Error{"image \"" + relativePath + "\": larger than an image file may be (64 MiB)"};
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    if (!stbi_info(file->c_str(), &width, &height, &channels)) {
        return Error{"image \"" + relativePath + "\": " + stbi_failure_reason()};
    }
    if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide) {
        return Error{"image \"" + relativePath + "\": " + std::to_string(width) + "x" +
                     std::to_string(height) + " pixels; each side must be 1 to " +
                     std::to_string(kMaxImageSide)};
    }
    // The final 4 forces RGBA output whatever the file holds, which the copy loop's stride relies
    // on; `channels` still receives the file's own count.
    stbi_uc* pixels = stbi_load(file->c_str(), &width, &height, &channels, 4);
    if (!pixels) {
        return Error{"image \"" + relativePath + "\": " + stbi_failure_reason()};
    }
    auto sprite = std::make_unique<Sprite>();
    sprite->texture.Resize(width, height);
    Rgba8* out = sprite->texture.data();
    // Image files store their top row first; textures keep row 0 at the bottom.
    for (int y = 0; y < height; ++y) {
        // The offset is in bytes, four per pixel: in a 10 x 3 picture, y = 0 starts at 2 * 10 * 4
        // = 80, the last stored row.
        const stbi_uc* row =
            pixels + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) * 4;
        for (int x = 0; x < width; ++x) {
            out[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                Rgba8{row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3]};
        }
    }
    // stb_image owns the allocator for this buffer, so it is released through the library once its
    // pixels are copied.
    stbi_image_free(pixels);
    sprite->texture.MarkAllDirty();
    return sprite;
}

void RegisterSpriteKind(AssetLibrary& library) {
    library.RegisterKind(
        "sprite", [](const Value& file, AssetLoadContext& context) -> std::unique_ptr<Asset> {
            // "kind" is part of the asset file but no field of SpriteRecipe, so it is passed as a
            // reserved name.
            static constexpr std::string_view kReserved[] = {"kind"};
            SpriteRecipe recipe;
            context.read.owner = "sprite";
            const TypeSchema& schema = SchemaOf<SpriteRecipe>();
            schema.ReadObject(&recipe, file, context.read, kReserved);
            schema.Check(&recipe, context.read);
            // Tested once after both reading and checking, so that one load can report problems
            // from either step.
            if (!context.read.ok()) {
                return nullptr;
            }
            if (recipe.image.empty()) {
                return GenerateSprite(recipe);
            }
            Result<std::unique_ptr<Sprite>> loaded =
                LoadSpriteImage(context.library.contentDir(), recipe.image);
            if (!loaded) {
                // The scope has to be alive when Error() is called for the message to be tied to
                // "image".
                ReadContext::Scope scope(context.read, "image");
                context.read.Error(loaded.error());
                return nullptr;
            }
            std::unique_ptr<Sprite> sprite = std::move(*loaded);
            // Only x is tested, so a negative left margin discards all four. The sprite then keeps
            // its zero border, since a picture has no shape corners to derive margins from.
            if (recipe.border.x >= 0) {
                sprite->border = recipe.border;
            }
            return sprite;
        });
}

} // namespace engine
