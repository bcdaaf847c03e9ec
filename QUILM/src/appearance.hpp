#pragma once

// The app's look for every program that shows its screens (the app, its QML tests, the
// screenshots): the light-on-black palette, the phone-like system font and the plain control style
// that the screens' own controls are drawn over.

namespace quillmere::app {

// Call once the application object exists and before any QML is loaded.
void applyAppearance();

}  // namespace quillmere::app
