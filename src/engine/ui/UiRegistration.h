// Making the UI known to content: the component types (under their class names) and the
// asset kinds "sprite" and "font".
#pragma once

namespace engine {

class AssetLibrary;

/// RectLayout, Canvas, CanvasGroup, Image, Text, Button, PointerTrigger, WorldText.
void RegisterUiComponents();
/// The "sprite" and "font" loaders.
void RegisterUiAssets(AssetLibrary& library);

} // namespace engine
