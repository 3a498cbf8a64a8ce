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

constexpr int kFocusInset = 3;
constexpr int kModifierKeys = FL_SHIFT | FL_CTRL | FL_ALT | FL_META;

}  // namespace

bool IsPressKeyEvent()
{
    const int key = Fl::event_key();
    return (key == ' ' || key == FL_Enter || key == FL_KP_Enter) && !(Fl::event_state() & kModifierKeys);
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
    Fl::check();
}

void ImageButton::draw()
{
    const LookColours& colours = kLooks[look_];
    fl_draw_box(colours.box, x(), y(), w(), h(), colours.face);
    fl_font(labelfont(), labelsize());
    fl_color(colours.text);
    fl_draw(label(), x(), y(), w(), h(), FL_ALIGN_CENTER);
    if (Fl::focus() == this && Fl::visible_focus()) {
        fl_line_style(FL_DOT);
        fl_rect(x() + kFocusInset, y() + kFocusInset, w() - 2 * kFocusInset, h() - 2 * kFocusInset);
        fl_line_style(FL_SOLID);
    }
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
    case FL_UNFOCUS:
        // Tab stops here, as at any button; the focus shows as a dotted frame.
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
