#pragma once

namespace quirewell {

// Tells screen readers what the window's parts are where the widget they are built from says
// otherwise: the window is a window, not a filler; the cards are panels, not windows (a QFrame
// reads as a frame, which is what assistive technology calls a window); the error panel and the
// recovered-draft notice are alerts, announced when they appear. Installed once, by the window.
void installAccessibleRoles();

// Set true on a QLabel that tells what just happened: screen readers hear it as an alert.
inline constexpr const char* kStatusAlert = "statusAlert";

} // namespace quirewell
