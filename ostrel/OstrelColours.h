// OstrelColours: the colours of the program's windows.
#pragma once

#include <FL/Enumerations.H>

namespace ostrel {

// The program's red of the footers, bands and buttons: the colour reference 4145063
// (red 167, green 63, blue 63).
inline const Fl_Color kBrandColour = fl_rgb_color(167, 63, 63);

}  // namespace ostrel
