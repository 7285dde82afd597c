/*
 * Draws a push button and turns a click, Enter or Space into BControl's Invoke. A press starts
 * tracking, moves while tracking lift or lower the face, and the release ends tracking and invokes
 * if the pointer is still inside. fTracking says that a press began here; fPressed says whether
 * the button looks pushed at the moment, so the two differ while the pointer is held outside.
 */
#include <Button.h>

#include <Font.h>
#include <InterfaceDefs.h>
#include <Window.h>

#include <algorithm>
#include <cmath>

#include "RedrawOnChange.h"
#include "TextBaseline.h"

namespace {

const rgb_color kFace = {232, 232, 232, 255};
const rgb_color kPressedFace = {168, 168, 168, 255};
const rgb_color kFrame = {96, 96, 96, 255};
const rgb_color kDefaultFrame = {0, 0, 0, 255};
const rgb_color kShine = {255, 255, 255, 255};
const rgb_color kShadow = {184, 184, 184, 255};
const rgb_color kText = {0, 0, 0, 255};
const rgb_color kDisabledText = {150, 150, 150, 255};

} // namespace


BButton::BButton(BRect frame, const char* name, const char* label,
	BMessage* message, uint32 resizingMode, uint32 flags) :
	BControl(frame, name, label, message, resizingMode, flags),
	fDefault(false),
	fPressed(false),
	fTracking(false)
{
}


BButton::~BButton()
{
}


void
BButton::Draw(BRect updateRect)
{
	BRect bounds = Bounds();
	SetDrawingMode(B_OP_COPY);
	SetHighColor(fDefault ? kDefaultFrame : kFrame);
	StrokeRect(bounds);
	bounds.InsetBy(1, 1);
	// The default button has a second outline, which moves the face in by one more pixel.
	if (fDefault) {
		StrokeRect(bounds);
		bounds.InsetBy(1, 1);
	}
	SetHighColor(fPressed ? kPressedFace : kFace);
	FillRect(bounds);
	if (!fPressed) {
		// Lit from the top left.
		SetHighColor(kShine);
		StrokeLine(bounds.LeftBottom(), bounds.LeftTop());
		StrokeLine(bounds.LeftTop(), bounds.RightTop());
		SetHighColor(kShadow);
		StrokeLine(bounds.RightTop(), bounds.RightBottom());
		StrokeLine(bounds.RightBottom(), bounds.LeftBottom());
	}

	const char* label = Label();
	if (label == NULL || label[0] == '\0')
		return;
	font_height height;
	GetFontHeight(&height);
	BRect all = Bounds();
	float width = StringWidth(label);
	// Centres over the pixel count, IntegerWidth() + 1, and rounds down to a whole pixel: bounds 0
	// to 75 are 76 pixels, so a label 41 wide starts at 17, not 17.5.
	float x = all.left + std::floor((all.IntegerWidth() + 1 - width) / 2);
	float y = BPrivate::centred_baseline(all.top, all.IntegerHeight() + 1,
		height);
	SetHighColor(IsEnabled() ? kText : kDisabledText);
	DrawString(label, BPoint(x, y));
}


void
BButton::MouseDown(BPoint where)
{
	if (!IsEnabled())
		return;
	// Pointer events must keep coming when the pointer leaves the button, or the release outside
	// would be missed and fTracking would stay set.
	SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS);
	fTracking = true;
	fPressed = true;
	SetValue(B_CONTROL_ON);
	Invalidate();
}


void
BButton::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	if (fTracking)
		BPrivate::redraw_on_change(this, &fPressed, Bounds().Contains(where));
}


void
BButton::MouseUp(BPoint where)
{
	if (!fTracking)
		return;
	// The state is put back before Invoke, so the message of a click carries B_CONTROL_OFF as its
	// "be:value".
	fTracking = false;
	fPressed = false;
	SetValue(B_CONTROL_OFF);
	Invalidate();
	if (Bounds().Contains(where))
		Invoke();
}


void
BButton::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes == 1 && (bytes[0] == B_ENTER || bytes[0] == B_SPACE)
		&& IsEnabled()) {
		Invoke();
		return;
	}
	BView::KeyDown(bytes, numBytes);
}


void
BButton::MakeDefault(bool isDefault)
{
	if (isDefault == fDefault)
		return;
	fDefault = isDefault;
	// The window may call back here; fDefault already tells it we agree.
	if (Window() != NULL) {
		// Giving up the default clears the window's default button only if it is this one; another
		// button that has taken over keeps its place.
		if (isDefault)
			Window()->SetDefaultButton(this);
		else if (Window()->DefaultButton() == this)
			Window()->SetDefaultButton(NULL);
	}
	Invalidate();
}


bool
BButton::IsDefault() const
{
	return fDefault;
}


void
BButton::GetPreferredSize(float* width, float* height)
{
	font_height fontHeight;
	GetFontHeight(&fontHeight);
	const char* label = Label();
	float labelWidth = label != NULL ? StringWidth(label) : 0;
	// The label gets 20 extra, with 75 as the least: a label 60 wide gives 80, one 40 wide gives
	// 75.
	if (width != NULL)
		*width = std::max(75.0f, labelWidth + 20);
	if (height != NULL)
		*height = std::ceil(fontHeight.ascent + fontHeight.descent) + 10;
}


void
BButton::ResizeToPreferred()
{
	float width, height;
	GetPreferredSize(&width, &height);
	ResizeTo(width, height);
}
