/*
 * Ties the UI's component types to the string names content refers to them by, and gives a
 * caller's asset library its sprite and font loaders. The two functions are independent of each
 * other, and registration by itself creates no objects or assets.
 */
#include "engine/ui/UiRegistration.h"

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerTrigger.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/WorldText.h"

namespace engine {

void RegisterUiComponents() {
    RegisterComponent<RectLayout>("RectLayout");
    RegisterComponent<Canvas>("Canvas");
    RegisterComponent<CanvasGroup>("CanvasGroup");
    RegisterComponent<Image>("Image");
    RegisterComponent<Text>("Text");
    RegisterComponent<Button>("Button");
    RegisterComponent<PointerTrigger>("PointerTrigger");
    RegisterComponent<WorldText>("WorldText");
}

void RegisterUiAssets(AssetLibrary& library) {
    RegisterSpriteKind(library);
    RegisterFontKind(library);
}

} // namespace engine
