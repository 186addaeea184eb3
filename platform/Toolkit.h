// The window toolkit: forms with controls in z-order, pictures shared between
// controls, mouse events with capture and Click, timers that fire only inside
// DoEvents. Positions and sizes are twips; the backend works in pixels.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/shared/Region.h"

namespace platform {

class Backend;
struct NativeWindow;
struct NativeSurface;
struct NativePicture;
struct NativeFont;

using Colour = int32_t;  // 0x00BBGGRR, red in the low byte

// System colours by their index, resolved to plain colours by the toolkit
// from the system's scheme (SchemeColours.h) when they are handed to the window system.
constexpr Colour SystemColour(int index) { return static_cast<Colour>(0x80000000u | static_cast<uint32_t>(index)); }
Colour ResolveColour(Colour c);

// The screen's twips per pixel, the same across and down (96 dots per inch).
constexpr float kTwipsPerPixel = 15.0f;
int TwipsToPixels(float twips);

// Decoded pixels, 0x00BBGGRR, row by row; Opaque is empty or one flag a pixel.
struct PixelImage {
  int Width = 0;
  int Height = 0;
  std::vector<Colour> Pixels;
  std::vector<uint8_t> Opaque;
};

// Decodes a GIF (or the first image of an .ico) held in memory; false when it is not one.
bool DecodeGif(const unsigned char* data, std::size_t size, PixelImage& out);

// A decoded picture, shared (never copied) by every control that shows it.
class Picture {
 public:
  Picture() = default;
  int WidthPx() const;
  int HeightPx() const;
  explicit operator bool() const { return native_ != nullptr; }
  const NativePicture* Native() const { return native_.get(); }
  // Decodes a GIF held in memory; an empty Picture when it cannot be decoded.
  static Picture FromGif(const unsigned char* data, std::size_t size);
  static Picture FromImage(const PixelImage& image);

 private:
  std::shared_ptr<const NativePicture> native_;
};

struct MouseArgs {
  int16_t Button = 0;  // 1 left, 2 right, 4 middle
  int16_t Shift = 0;
  float X = 0;  // twips from the control's top-left corner
  float Y = 0;
};

struct FontDesc {
  std::string Name;
  float Points = 8.25f;
  int Charset = 204;
};

class Form;

class Control {
 public:
  enum class Kind { PictureBox, Image, Label };
  Control(Form& owner, Kind kind);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  void Move(int left, int top, int width, int height);
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  Kind ControlKind() const { return kind_; }
  Form& Owner() const { return owner_; }

  std::string ToolTipText;
  std::function<void(const MouseArgs&)> MouseDown, MouseUp, MouseMove;
  std::function<void()> Click;

 protected:
  friend class Form;
  virtual void Realise() {}   // creates the native side once the form is loaded
  virtual void Unrealise() {}
  virtual void Placed() {}    // the place or visibility changed

  Form& owner_;
  Kind kind_;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  bool visible_ = true;
};

class PictureBox : public Control {
 public:
  explicit PictureBox(Form& owner) : Control(owner, Kind::PictureBox) {}
  ~PictureBox() override;

  bool AutoRedraw = false;  // retained drawing; set before the form loads
  bool AutoSize = false;
  // While the window is hidden (minimised or wholly covered) Line, Cls and
  // Print reach no screen. When it shows again, a box that retains its
  // drawing raises Paint, whose handler draws what it should hold; a box that
  // does not comes back empty, as when it is uncovered.
  std::function<void()> Paint;
  Colour ForeColor = SystemColour(8);
  FontDesc Font{"Small Fonts", 6.75f, 204};
  float CurrentX = 0, CurrentY = 0;

  Colour BackColor() const { return backColor_; }
  void SetBackColor(Colour c);  // clears the box, as a background change does
  void Line(float x1, float y1, float x2, float y2, Colour colour);
  void Cls();  // erases to the background colour; print position to the top-left
  void Print(const std::string& text);  // one line at CurrentX/CurrentY, then the next line
  void SetPicture(const Picture& picture);
  const Picture& GetPicture() const { return picture_; }
  // Pixel colour of the retained image, 0x00BBGGRR; readable while hidden.
  Colour Point(int xPx, int yPx);
  NativeSurface* Native() const { return native_; }

 protected:
  void Realise() override;
  void Unrealise() override;
  void Placed() override;

 private:
  NativeSurface* native_ = nullptr;
  Colour backColor_ = SystemColour(15);
  Picture picture_;
};

class Image : public Control {
 public:
  explicit Image(Form& owner) : Control(owner, Kind::Image) {}
  ~Image() override;
  // Takes the picture's size (images do not stretch) and shows it.
  void SetPicture(const Picture& picture);
  const Picture& GetPicture() const { return picture_; }
  NativeSurface* Native() const { return native_; }

 protected:
  void Realise() override;
  void Unrealise() override;
  void Placed() override;

 private:
  friend class Form;
  void ShowPicture();

  NativeSurface* native_ = nullptr;
  Picture picture_;
  bool held_ = false;  // a picture given while the window was hidden
};

// Labels paint no background of their own (transparent): the window's
// background shows through, and they still take the mouse over their rectangle.
class Label : public Control {
 public:
  explicit Label(Form& owner) : Control(owner, Kind::Label) {}
  ~Label() override;
  bool Centred = false;
  Colour ForeColor = SystemColour(8);
  FontDesc Font{"Small Fonts", 6.75f, 204};
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& text);

 protected:
  void Placed() override;

 private:
  friend class Form;
  friend struct Toolkit;
  void Paint();
  std::string caption_;
};

// A timer control: fires every Interval while enabled, only inside DoEvents.
class TimerControl {
 public:
  TimerControl();
  ~TimerControl();
  TimerControl(const TimerControl&) = delete;
  TimerControl& operator=(const TimerControl&) = delete;
  int Interval = 0;  // ms
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  std::function<void()> OnTimer;

 private:
  friend void FireDueTimers();
  bool enabled_ = false;
  bool firing_ = false;
  double due_ = 0;
};

struct FormStyle {
  std::string Caption;
  bool ShowInTaskbar = true;
  bool Splash = false;       // a start-up window: no taskbar entry, kept above
  PixelImage Icon;           // may be empty
  Colour BackColor = SystemColour(15);
};

class Form {
 public:
  explicit Form(FormStyle style);
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  // Creates the native window (hidden) and runs Form_Load; does nothing when loaded.
  void Load();
  bool Loaded() const { return native_ != nullptr; }
  bool Shown() const { return Loaded() && shown_before_; }
  // Minimised or wholly covered, as the window system last told: nothing of
  // the window is drawn meanwhile.
  bool Hidden() const { return hidden_; }
  // Loads if needed and makes the window visible, centred on its first display.
  void Show();
  // Raises Form_QueryUnload then Form_Unload and destroys the native window;
  // does nothing more while the form is already unloading.
  void Unload();
  void Move(int left, int top, int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetPicture(const Picture& picture);  // unscaled background at the top-left
  void Minimise();
  // Gives the window its outline in pixels; an empty region shows nothing.
  void SetShape(const Region& region);
  // The system's move of the window with the pointer, for a press in
  // progress. Without a window manager, and on Windows, it is modal and
  // returns once the button is released; under an X window manager the move
  // is handed to it and the call returns at once.
  void DragMove();
  NativeWindow* Native() const { return native_; }

  std::function<void(const MouseArgs&)> MouseDown;  // the form's own surface

 protected:
  virtual void Form_Load() {}
  virtual void Form_QueryUnload() {}
  virtual void Form_Unload() {}

 private:
  friend class Control;
  friend class Label;
  friend struct Toolkit;
  void Attach(Control* c);
  void Detach(Control* c);
  Control* HitTest(int xPx, int yPx) const;
  void SetHidden(bool hidden);

  FormStyle style_;
  NativeWindow* native_ = nullptr;
  bool unloading_ = false;
  bool hidden_ = false;
  bool shown_before_ = false;
  int width_ = 0, height_ = 0;
  Picture picture_;
  std::vector<Control*> controls_;  // in creation order
};

// Gives the processor up for at least `ms` milliseconds. Everything drawn so
// far reaches the screen before the sleep starts. A mouse button pressed or
// released meanwhile is handled as it comes, with every event pending before
// it, as DoEvents would (timers wait for DoEvents); then the rest of the
// time is slept.
void Sleep(int ms);

// Runs every pending event handler of every window, fires the timers that are
// due, and returns.
void DoEvents();

// Ends the mouse capture taken when a button went down: the captured control
// gets no MouseUp or Click for that press.
void ReleaseCapture();

}  // namespace platform
