// TAboutForm: a borderless box with the program's picture and its version.
#include "TAboutForm.h"
#include "OstrelColours.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>

#include <cstdio>

namespace ostrel {
namespace {

// Shows a modal version box and blocks until it is dismissed. ShowAboutForm builds the form on its
// stack and runs the event loop; the form's handle hides the window, which ends that loop.
constexpr int kWidth = 383;
constexpr int kHeight = 303;

// The picture of the box: the program's name on its red band.
class AboutPicture : public Fl_Box
{
public:
    AboutPicture() : Fl_Box(0, 0, kWidth, kHeight) {}

    void draw() override
    {
        fl_rectf(x(), y(), w(), h(), FL_WHITE);
        fl_rectf(x(), y() + 60, w(), 90, kBrandColour);
        fl_color(FL_WHITE);
        fl_font(FL_HELVETICA_BOLD, 40);
        fl_draw("Ostrel", x(), y() + 60, w(), 90, FL_ALIGN_CENTER);
        fl_color(fl_rgb_color(90, 90, 90));
        fl_font(FL_HELVETICA, 14);
        fl_draw("PDFフォーム差込", x(), y() + 160, w(), 30, FL_ALIGN_CENTER);
        fl_rect(x(), y(), w(), h(), kBrandColour);
    }
};

class TAboutForm : public Fl_Double_Window
{
public:
    TAboutForm() : Fl_Double_Window(kWidth, kHeight, "Ostrel"), version_(VersionText()), VersionLabel(180, 207, 83, 15)
    {
        border(0);
        color(FL_BACKGROUND_COLOR);
        VersionLabel.label(version_.c_str());
        VersionLabel.box(FL_NO_BOX);
        VersionLabel.labelsize(12);
        VersionLabel.align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
        end();
        // Must come before show(), which puts the modal state into effect.
        set_modal();
    }

    int handle(int event) override
    {
        // A click on the picture or any key closes the box.
        if (event == FL_PUSH || event == FL_KEYDOWN || event == FL_SHORTCUT) {
            hide();
            return 1;
        }
        return Fl_Double_Window::handle(event);
    }

private:
    std::string version_;
    // Declared before VersionLabel, so it joins the window first and is drawn beneath the label.
    AboutPicture Image1;
    Fl_Box VersionLabel;
};

}  // namespace

std::string VersionText()
{
    // Four 32-bit ints need at most 8 + 4 * 11 + 3 = 55 characters and the terminator, so 64 bytes
    // suffice.
    char text[64];
    std::snprintf(text, sizeof text, "Version %d.%d.%d.%d", OSTREL_VERSION_MAJOR, OSTREL_VERSION_MINOR,
                  OSTREL_VERSION_PATCH, OSTREL_VERSION_TWEAK);
    return text;
}

void ShowAboutForm(Fl_Window* owner)
{
    TAboutForm form;
    // An owner 648 x 270 at 100,100 gives 100 + 265 / 2 = 232 and 100 - 33 / 2 = 84; without an
    // owner no position is set.
    if (owner)
        form.position(owner->x() + (owner->w() - kWidth) / 2, owner->y() + (owner->h() - kHeight) / 2);
    form.show();
    while (form.shown())
        Fl::wait();
}

}  // namespace ostrel
