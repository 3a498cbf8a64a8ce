// TAboutForm: the version box.
#pragma once

#include <string>

class Fl_Window;

namespace ostrel {

// "Version a.b.c.d" of the program's version.
std::string VersionText();

// Shows the version box centred on owner until a click or a key closes it.
void ShowAboutForm(Fl_Window* owner);

}  // namespace ostrel
