// TMessageForm: the program's message box, in which the window shows its failures.
#pragma once

#include <string>

class Fl_Window;

namespace ostrel {

// Shows text in a modal box centred on owner and returns when OK closes it.
void ShowMessageForm(Fl_Window* owner, const std::string& text);

}  // namespace ostrel
