// TMessageForm: the program's message box, in which the window shows its failures and
// the warnings of a merge.
#pragma once

#include <string>
#include <vector>

class Fl_Window;

namespace ostrel {

// Shows text in a modal box centred on owner and returns when OK closes it. Details, when
// given, are listed one a line under the text, wrapped and scrolled in a box of their own.
void ShowMessageForm(Fl_Window* owner, const std::string& text, const std::vector<std::string>& details = {});

}  // namespace ostrel
