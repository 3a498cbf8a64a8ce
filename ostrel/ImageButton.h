// ImageButton: a picture used as a button, drawn by the program in one of four looks;
// the mouse, or Space and Enter when Tab has given it the focus, press it.
#pragma once

#include <FL/Fl_Widget.H>

#include <functional>

namespace ostrel {

enum ImageButtonLook { kLookPlain = 0, kLookHover = 1, kLookBusy = 2, kLookPressed = 3, kLookCount = 4 };

// The key event is one that presses the button with the focus: Space or Enter (also the
// keypad's), without Shift, Ctrl, Alt or Meta.
bool IsPressKeyEvent();

// Draws the mark of the keyboard's focus on widget, when it has the focus: a solid frame
// in colour, inset from its edges, which shows on any face, unlike the toolkit's dots.
void DrawFocusMark(const Fl_Widget* widget, Fl_Color colour);

class ImageButton : public Fl_Widget
{
public:
    ImageButton(int x, int y, int w, int h, const char* caption);

    int Look() const { return look_; }
    // Draws the look and shows it at once, taking no input; nothing when it is the current look.
    void SetLook(int look);
    void OnClick(std::function<void()> handler) { onClick_ = std::move(handler); }

protected:
    void draw() override;
    int handle(int event) override;

private:
    void Click();

    int look_ = kLookPlain;
    std::function<void()> onClick_;
};

}  // namespace ostrel
