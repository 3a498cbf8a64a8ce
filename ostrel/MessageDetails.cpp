// MessageDetails: a text display over a buffer of its own.
#include "MessageDetails.h"

#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Display.H>

namespace ostrel {
namespace {

// A base of the list, so that the buffer is made before the display and outlives it.
struct DetailsText
{
    Fl_Text_Buffer text;
};

class MessageDetails : private DetailsText, public Fl_Text_Display
{
public:
    MessageDetails(int x, int y, int w, int h, const std::vector<std::string>& lines, int textSize)
        : Fl_Text_Display(x, y, w, h)
    {
        for (const std::string& line : lines) {
            if (text.length() > 0)
                text.append("\n");
            text.append(line.c_str());
        }
        buffer(&text);
        textsize(textSize);
        wrap_mode(WRAP_AT_BOUNDS, 0);
        // The keyboard stays on the box's button.
        visible_focus(0);
    }
};

}  // namespace

Fl_Widget* AddMessageDetails(int x, int y, int w, int h, const std::vector<std::string>& lines, int textSize)
{
    return new MessageDetails(x, y, w, h, lines, textSize);
}

}  // namespace ostrel
