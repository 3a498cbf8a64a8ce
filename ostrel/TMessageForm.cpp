// TMessageForm: header picture, centred message, the list of details when there are
// any, OK button and footer panel.
#include "TMessageForm.h"
#include "OstrelColours.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>

#include "MessageDetails.h"

namespace ostrel {
namespace {

constexpr int kWidth = 614;
constexpr int kHeight = 196;
constexpr int kHeaderHeight = 39;
constexpr int kFooterHeight = 19;
// The list of details, when there are any, between the message and the button.
constexpr int kDetailsTop = 106;
constexpr int kDetailsHeight = 220;
constexpr int kDetailsGap = 20;
constexpr int kButtonTop = 132;

class TMessageForm : public Fl_Double_Window
{
public:
    TMessageForm(const std::string& text, int detailsHeight)
        : Fl_Double_Window(kWidth, kHeight + detailsHeight, "メッセージ"), text_(text),
          Image1(0, 0, kWidth, kHeaderHeight, "Ostrel"), MessageLabel(36, 72, 557, 21),
          Button1(256, kButtonTop + detailsHeight, 121, 26, "OK"),
          BottomPanel(0, kHeight + detailsHeight - kFooterHeight, kWidth, kFooterHeight)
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

    // The list under the message; the box was made taller for it.
    void ShowDetails(const std::vector<std::string>& details)
    {
        begin();
        AddMessageDetails(MessageLabel.x(), kDetailsTop, MessageLabel.w(), kDetailsHeight, details,
                          MessageLabel.labelsize() - 2);
        end();
    }

private:
    std::string text_;
    Fl_Box Image1;
    Fl_Box MessageLabel;
    Fl_Button Button1;
    Fl_Box BottomPanel;
};

}  // namespace

void ShowMessageForm(Fl_Window* owner, const std::string& text, const std::vector<std::string>& details)
{
    const int detailsHeight = details.empty() ? 0 : kDetailsTop + kDetailsHeight - kButtonTop + kDetailsGap;
    TMessageForm form(text, detailsHeight);
    if (!details.empty())
        form.ShowDetails(details);
    if (owner)
        form.position(owner->x() + (owner->w() - form.w()) / 2, owner->y() + (owner->h() - form.h()) / 2);
    form.show();
    while (form.shown())
        Fl::wait();
}

}  // namespace ostrel
