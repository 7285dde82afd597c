#ifndef _BUTTON_H
#define _BUTTON_H

#include <Control.h>

// A push button: pressed with the primary button and released over it, it
// invokes its message. The default button of its window (MakeDefault) is
// drawn with a heavier frame; the window's Enter presses it.
class BButton : public BControl {
public:
	BButton(BRect frame, const char* name, const char* label, BMessage* message,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	virtual ~BButton();

	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit,
		const BMessage* dragMessage);
	virtual void MouseUp(BPoint where);
	virtual void KeyDown(const char* bytes, int32 numBytes);

	virtual void MakeDefault(bool isDefault);
	bool IsDefault() const;

	virtual void GetPreferredSize(float* width, float* height);
	virtual void ResizeToPreferred();

private:
	bool fDefault;
	bool fPressed;
	bool fTracking;
};

#endif
