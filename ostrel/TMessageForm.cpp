// TMessageForm: header picture, centred message, OK button and footer panel.
#include "TMessageForm.h"
#include "OstrelColours.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>

namespace ostrel {
namespace {

constexpr int kWidth = 614;
constexpr int kHeight = 196;
constexpr int kHeaderHeight = 39;
constexpr int kFooterHeight = 19;

class TMessageForm : public Fl_Double_Window
{
public:
    TMessageForm(const std::string& text)
        : Fl_Double_Window(kWidth, kHeight, "メッセージ"), text_(text),
          Image1(0, 0, kWidth, kHeaderHeight, "Ostrel"), MessageLabel(36, 72, 557, 21),
          Button1(256, 132, 121, 26, "OK"), BottomPanel(0, kHeight - kFooterHeight, kWidth, kFooterHeight)
    {
        color(FL_WHITE);
        Image1.box(FL_FLAT_BOX);
        Image1.color(kBrandColour);
        Image1.labelcolor(FL_WHITE);
        Image1.labelsize(18);
        Image1.align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
        MessageLabel.label(text_.c_str());
        MessageLabel.box(FL_NO_BOX);
        MessageLabel.labelsize(15);
        MessageLabel.align(FL_ALIGN_CENTER | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
        Button1.callback([](Fl_Widget* w, void*) { w->window()->hide(); });
        // Space presses the button as it has the focus; Enter does too, as in a dialog.
        Button1.shortcut(FL_Enter);
        BottomPanel.box(FL_FLAT_BOX);
        BottomPanel.color(kBrandColour);
        end();
        set_modal();
    }

private:
    std::string text_;
    Fl_Box Image1;
    Fl_Box MessageLabel;
    Fl_Button Button1;
    Fl_Box BottomPanel;
};

}  // namespace

void ShowMessageForm(Fl_Window* owner, const std::string& text)
{
    TMessageForm form(text);
    if (owner)
        form.position(owner->x() + (owner->w() - kWidth) / 2, owner->y() + (owner->h() - kHeight) / 2);
    form.show();
    while (form.shown())
        Fl::wait();
}

}  // namespace ostrel
