#ifndef _VIEW_H
#define _VIEW_H

#include <Font.h>
#include <GraphicsDefs.h>
#include <Handler.h>
#include <InterfaceDefs.h>
#include <Rect.h>

#include <memory>

class BBitmap;
class BMessage;
class BWindow;

namespace BPrivate {
class ViewPrivate;
}

// Resizing modes: how a view follows its parent's resizing. Each side of the
// view is bound to one side (or the centre) of its parent; the four nibbles
// hold the bindings of the left, top, right and bottom sides.
// B_FOLLOW_NONE (0) keeps the view where it is, like B_FOLLOW_LEFT |
// B_FOLLOW_TOP.
enum {
	_VIEW_TOP_ = 1,
	_VIEW_LEFT_ = 2,
	_VIEW_BOTTOM_ = 3,
	_VIEW_RIGHT_ = 4,
	_VIEW_CENTER_ = 5
};

inline constexpr uint32
_rule(uint32 left, uint32 top, uint32 right, uint32 bottom)
{
	return (left << 12) | (top << 8) | (right << 4) | bottom;
}

#define B_FOLLOW_NONE 0
#define B_FOLLOW_LEFT _rule(_VIEW_LEFT_, 0, _VIEW_LEFT_, 0)
#define B_FOLLOW_RIGHT _rule(_VIEW_RIGHT_, 0, _VIEW_RIGHT_, 0)
#define B_FOLLOW_LEFT_RIGHT _rule(_VIEW_LEFT_, 0, _VIEW_RIGHT_, 0)
#define B_FOLLOW_H_CENTER _rule(_VIEW_CENTER_, 0, _VIEW_CENTER_, 0)
#define B_FOLLOW_TOP _rule(0, _VIEW_TOP_, 0, _VIEW_TOP_)
#define B_FOLLOW_BOTTOM _rule(0, _VIEW_BOTTOM_, 0, _VIEW_BOTTOM_)
#define B_FOLLOW_TOP_BOTTOM _rule(0, _VIEW_TOP_, 0, _VIEW_BOTTOM_)
#define B_FOLLOW_V_CENTER _rule(0, _VIEW_CENTER_, 0, _VIEW_CENTER_)
#define B_FOLLOW_ALL_SIDES (B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP_BOTTOM)
#define B_FOLLOW_ALL B_FOLLOW_ALL_SIDES

// View flags.
enum {
	B_FULL_UPDATE_ON_RESIZE = 0x80000000UL,
	_B_RESERVED1_ = 0x40000000UL,
	B_WILL_DRAW = 0x20000000UL,
	B_PULSE_NEEDED = 0x10000000UL,
	B_NAVIGABLE_JUMP = 0x08000000UL,
	B_FRAME_EVENTS = 0x04000000UL,
	B_NAVIGABLE = 0x02000000UL,
	B_SUBPIXEL_PRECISE = 0x01000000UL,
	B_DRAW_ON_CHILDREN = 0x00800000UL,
	B_INPUT_METHOD_AWARE = 0x00400000UL,
	B_SUPPORTS_LAYOUT = 0x00100000UL,
};

// Event masks and their options (SetMouseEventMask).
enum {
	B_POINTER_EVENTS = 0x00000001,
	B_KEYBOARD_EVENTS = 0x00000002
};

enum {
	B_LOCK_WINDOW_FOCUS = 0x00000001,
	B_SUSPEND_VIEW_FOCUS = 0x00000002,
	B_NO_POINTER_HISTORY = 0x00000004,
	B_FULL_POINTER_HISTORY = 0x00000008
};

// The transit argument of MouseMoved.
enum {
	B_ENTERED_VIEW = 0,
	B_INSIDE_VIEW,
	B_EXITED_VIEW,
	B_OUTSIDE_VIEW
};

// A rectangle in a view. Views are handlers of their window: their hooks run
// on the window's thread with the window locked. A child belongs to its
// parent and is deleted with it.
//
// Drawing calls made outside Draw are accepted but only what Draw paints is
// kept: a window repaints invalidated areas by calling Draw, parents before
// children, each view clipped to its visible part.
class BView : public BHandler {
public:
	BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
	BView(BMessage* archive);
	virtual ~BView();

	// Views are kept together, apart from other objects (inside the
	// platform: interface/ViewPool.h).
	static void* operator new(size_t size);
	static void operator delete(void* view, size_t size);

	static BArchivable* Instantiate(BMessage* archive);
	// Stores "_frame", "_name" (through BHandler), "_resize_mode", "_flags",
	// "_view_color", "_high_color", "_low_color", "_dmod", the class name and,
	// when deep, each child as a message in "_views".
	virtual status_t Archive(BMessage* data, bool deep = true) const;

	// Hooks.
	virtual void AttachedToWindow();
	virtual void AllAttached();
	virtual void DetachedFromWindow();
	virtual void AllDetached();
	// Messages the view does not handle, a drop among them, go on to its
	// parent and then to its window.
	virtual void MessageReceived(BMessage* message);
	virtual void Draw(BRect updateRect);
	virtual void DrawAfterChildren(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	// Moves go to the deepest view under the pointer (B_ENTERED_VIEW when
	// it arrives, B_INSIDE_VIEW, B_EXITED_VIEW to the view it left), and
	// also to a view that masked the current press (SetMouseEventMask),
	// B_OUTSIDE_VIEW while the pointer is off it. During a drag,
	// dragMessage is the dragged message; otherwise NULL.
	virtual void MouseMoved(BPoint where, uint32 transit,
		const BMessage* dragMessage);
	// Keys go to the focus view (MakeFocus). The default KeyDown hands the
	// key to the window's MessageReceived (Enter for the default button,
	// Escape for a B_CLOSE_ON_ESCAPE window).
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void KeyUp(const char* bytes, int32 numBytes);
	virtual void FrameMoved(BPoint newPosition);
	virtual void FrameResized(float newWidth, float newHeight);
	virtual void MakeFocus(bool focus = true);
	virtual void Pulse();
	virtual void WindowActivated(bool active);

	// The hierarchy.
	void AddChild(BView* child, BView* before = NULL);
	bool RemoveChild(BView* child);
	// Takes the view out of its parent (or its window); it is not deleted.
	bool RemoveSelf();
	int32 CountChildren() const;
	BView* ChildAt(int32 index) const;
	BView* NextSibling() const;
	BView* PreviousSibling() const;
	// NULL for a view added to the window itself, as in the kits.
	BView* Parent() const;
	BWindow* Window() const;
	BView* FindView(const char* name) const;
	bool IsFocus() const;

	// Geometry. The frame is in the parent's coordinates, the bounds in the
	// view's own (its left-top is the scrolling offset, normally 0, 0).
	BRect Bounds() const;
	BRect Frame() const;
	void MoveBy(float dx, float dy);
	void MoveTo(BPoint where);
	void MoveTo(float x, float y);
	void ResizeBy(float dx, float dy);
	void ResizeTo(float width, float height);
	void ScrollTo(float x, float y);
	void ScrollTo(BPoint where);
	uint32 ResizingMode() const;
	void SetResizingMode(uint32 mode);
	uint32 Flags() const;
	void SetFlags(uint32 flags);

	void ConvertToParent(BPoint* point) const;
	BPoint ConvertToParent(BPoint point) const;
	void ConvertFromParent(BPoint* point) const;
	BPoint ConvertFromParent(BPoint point) const;
	void ConvertToParent(BRect* rect) const;
	BRect ConvertToParent(BRect rect) const;
	void ConvertFromParent(BRect* rect) const;
	BRect ConvertFromParent(BRect rect) const;
	// Screen conversions need the view to be in a window; without one the
	// view's coordinates are taken as they are.
	void ConvertToScreen(BPoint* point) const;
	BPoint ConvertToScreen(BPoint point) const;
	void ConvertFromScreen(BPoint* point) const;
	BPoint ConvertFromScreen(BPoint point) const;
	void ConvertToScreen(BRect* rect) const;
	BRect ConvertToScreen(BRect rect) const;
	void ConvertFromScreen(BRect* rect) const;
	BRect ConvertFromScreen(BRect rect) const;

	void Show();
	void Hide();
	bool IsHidden() const;
	bool IsHidden(const BView* looking) const;

	// Drawing state. A new view: view colour (216, 216, 216), high colour
	// black, low colour (216, 216, 216), B_OP_COPY, pen size 1, be_plain_font.
	void SetViewColor(rgb_color color);
	void SetViewColor(uint8 r, uint8 g, uint8 b, uint8 a = 255);
	rgb_color ViewColor() const;
	void SetHighColor(rgb_color color);
	void SetHighColor(uint8 r, uint8 g, uint8 b, uint8 a = 255);
	rgb_color HighColor() const;
	void SetLowColor(rgb_color color);
	void SetLowColor(uint8 r, uint8 g, uint8 b, uint8 a = 255);
	rgb_color LowColor() const;
	void SetDrawingMode(drawing_mode mode);
	drawing_mode DrawingMode() const;
	void SetPenSize(float size);
	float PenSize() const;
	void MovePenTo(BPoint point);
	void MovePenTo(float x, float y);
	void MovePenBy(float dx, float dy);
	BPoint PenLocation() const;
	// mask: which of the font's properties to take (B_FONT_ALL: every one).
	void SetFont(const BFont* font, uint32 mask = B_FONT_ALL);
	void GetFont(BFont* font) const;
	void GetFontHeight(font_height* height) const;
	// In the view's font; also before the view is in a window.
	float StringWidth(const char* string) const;
	float StringWidth(const char* string, int32 length) const;

	// Drawing, in the view's coordinates.
	void FillRect(BRect rect, ::pattern p = B_SOLID_HIGH);
	void StrokeRect(BRect rect, ::pattern p = B_SOLID_HIGH);
	void StrokeLine(BPoint toPoint, ::pattern p = B_SOLID_HIGH);
	void StrokeLine(BPoint fromPoint, BPoint toPoint,
		::pattern p = B_SOLID_HIGH);
	// The text's baseline starts at the point (or at the pen); the pen ends
	// after the text.
	void DrawString(const char* string, BPoint point,
		escapement_delta* delta = NULL);
	void DrawString(const char* string, escapement_delta* delta = NULL);
	void DrawString(const char* string, int32 length, BPoint point,
		escapement_delta* delta = NULL);
	void DrawBitmap(const BBitmap* bitmap, BPoint where);
	void DrawBitmap(const BBitmap* bitmap);
	void DrawBitmap(const BBitmap* bitmap, BRect destRect);
	void DrawBitmap(const BBitmap* bitmap, BRect srcRect, BRect destRect);
	void Sync() const;
	void Flush() const;

	// Asks for Draw of the whole view, or of the part of rect it shows.
	void Invalidate();
	void Invalidate(BRect rect);

	// Events.
	// Called during MouseDown: with B_POINTER_EVENTS, every move and the
	// release of the current press come to this view, also while the pointer
	// is outside it or outside its window, until the buttons go up.
	status_t SetMouseEventMask(uint32 mask, uint32 options = 0);

	// Drags a copy of message from the current press; replies of the drop
	// target go to replyTo (this view when NULL).
	void DragMessage(BMessage* message, BRect dragRect,
		BHandler* replyTo = NULL);
	void DragMessage(BMessage* message, BBitmap* bitmap, BPoint offset,
		BHandler* replyTo = NULL);
	void DragMessage(BMessage* message, BBitmap* bitmap, drawing_mode dragMode,
		BPoint offset, BHandler* replyTo = NULL);

	virtual void SetNextHandler(BHandler* handler);

	// The platform's own state of the object (inside the platform only).
	struct Data;

private:
	friend class BPrivate::ViewPrivate;

	void _Init(BRect frame, uint32 resizingMode, uint32 flags);

	std::unique_ptr<struct Data> fData;
	// In the view itself, what a layout reading and setting the frame of
	// every row needs: it touches each row in one place.
	BRect fFrame;
	BPoint fScroll;
	BView* fParent = NULL;
	BWindow* fWindow = NULL;
	uint32 fFlags = 0;
};

#endif
