// A font file is checked before the rasteriser sees it. stb_truetype trusts every offset and
// count in the file, so a truncated or damaged font would make it read past the end of its
// buffer (or recurse without end). The check walks everything the rasteriser will later read
// (the table directory, the header tables, the character map, every glyph outline and the
// kerning in 'kern' and 'GPOS') and refuses a file in which any of it would fall outside its
// table or the file.
#pragma once

#include <span>
#include <string>

namespace engine {

/// Empty when `data` is a TrueType font that is safe to use; otherwise what is wrong with it.
/// Only TrueType outlines ('glyf') are accepted: not collections, not CFF outlines.
std::string CheckTrueType(std::span<const unsigned char> data);

} // namespace engine
