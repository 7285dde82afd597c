#ifndef _FILLED_VIEW_H
#define _FILLED_VIEW_H

#include <View.h>

// A view that covers itself in one colour, by drawing: what a test reads
// back from the screen to find it.
class FilledView : public BView {
public:
	FilledView(BRect frame, const char* name, uint32 resizingMode,
		rgb_color color) :
		BView(frame, name, resizingMode, B_WILL_DRAW),
		fColor(color)
	{
	}

	void Draw(BRect) override
	{
		SetHighColor(fColor);
		FillRect(Bounds());
	}

private:
	rgb_color fColor;
};

#endif
