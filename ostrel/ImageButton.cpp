// ImageButton: the four looks (plain, hover, busy, pressed) drawn with the toolkit, and
// its press by the mouse or, when it has the focus, by Space or Enter.
#include "ImageButton.h"
#include "OstrelColours.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

namespace ostrel {
namespace {

struct LookColours
{
    Fl_Color face;
    Fl_Color text;
    Fl_Boxtype box;
};

// The program's red, lighter when hovered, grey when busy, darker when pressed.
const LookColours kLooks[kLookCount] = {
    {kBrandColour, FL_WHITE, FL_ROUND_UP_BOX},
    {fl_rgb_color(214, 96, 96), FL_WHITE, FL_ROUND_UP_BOX},
    {fl_rgb_color(190, 190, 190), fl_rgb_color(120, 120, 120), FL_ROUND_UP_BOX},
    {fl_rgb_color(120, 40, 40), FL_WHITE, FL_ROUND_DOWN_BOX},
};

constexpr int kFocusInset = 4;
constexpr int kFocusLineWidth = 2;
constexpr int kModifierKeys = FL_SHIFT | FL_CTRL | FL_ALT | FL_META;

}  // namespace

bool IsPressKeyEvent()
{
    const int key = Fl::event_key();
    return (key == ' ' || key == FL_Enter || key == FL_KP_Enter) && !(Fl::event_state() & kModifierKeys);
}

void DrawFocusMark(const Fl_Widget* widget, Fl_Color colour)
{
    if (Fl::focus() != widget || !Fl::visible_focus())
        return;
    fl_color(colour);
    fl_line_style(FL_SOLID, kFocusLineWidth);
    fl_rect(widget->x() + kFocusInset, widget->y() + kFocusInset, widget->w() - 2 * kFocusInset,
            widget->h() - 2 * kFocusInset);
    fl_line_style(FL_SOLID);
}

ImageButton::ImageButton(int x, int y, int w, int h, const char* caption) : Fl_Widget(x, y, w, h, caption)
{
    box(FL_NO_BOX);
    labelsize(14);
}

void ImageButton::SetLook(int look)
{
    if (look == look_ || look < 0 || look >= kLookCount)
        return;
    look_ = look;
    redraw();
    // Drawn now, input left queued: a click that came meanwhile starts its action only once
    // the action that changed this look is over.
    Fl::flush();
}

void ImageButton::draw()
{
    const LookColours& colours = kLooks[look_];
    fl_draw_box(colours.box, x(), y(), w(), h(), colours.face);
    fl_font(labelfont(), labelsize());
    fl_color(colours.text);
    fl_draw(label(), x(), y(), w(), h(), FL_ALIGN_CENTER);
    DrawFocusMark(this, colours.text);
}

void ImageButton::Click()
{
    if (onClick_)
        onClick_();
}

int ImageButton::handle(int event)
{
    switch (event) {
    case FL_PUSH:
        return 1;
    case FL_RELEASE:
        if (Fl::event_inside(this))
            Click();
        return 1;
    case FL_FOCUS:
        // Tab stops here, as at any button, but passes a button that a merge or its own
        // action keeps busy, which would do nothing; the focus shows as a solid frame.
        if (look_ == kLookBusy || look_ == kLookPressed)
            return 0;
        [[fallthrough]];
    case FL_UNFOCUS:
        redraw();
        return Fl::visible_focus() ? 1 : 0;
    case FL_KEYBOARD:
        if (Fl::focus() != this || !IsPressKeyEvent())
            return 0;
        Click();
        return 1;
    default:
        return Fl_Widget::handle(event);
    }
}

}  // namespace ostrel
