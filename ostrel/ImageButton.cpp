// ImageButton: the four looks (plain, hover, busy, pressed) drawn with the toolkit.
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

}  // namespace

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
}

int ImageButton::handle(int event)
{
    switch (event) {
    case FL_PUSH:
        return 1;
    case FL_RELEASE:
        if (Fl::event_inside(this) && onClick_)
            onClick_();
        return 1;
    default:
        return Fl_Widget::handle(event);
    }
}

}  // namespace ostrel
