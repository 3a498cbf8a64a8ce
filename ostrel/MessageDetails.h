// MessageDetails: the list under a message box's text, one detail a line.
#pragma once

#include <string>
#include <vector>

class Fl_Widget;

namespace ostrel {

// Adds to the group being built a read-only list at x,y (w x h) of lines in textSize,
// wrapped at its width and scrolled with the mouse; the group owns it.
Fl_Widget* AddMessageDetails(int x, int y, int w, int h, const std::vector<std::string>& lines, int textSize);

}  // namespace ostrel
