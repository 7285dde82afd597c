#include "ShelfView.h"

#include <Font.h>
#include <Shelf.h>

#include <cmath>

const char* ShelfView::kEmptyHint = "Drop a view's handle here";

ShelfView::ShelfView(BRect frame, rgb_color background)
	:
	BView(frame, "shelf container", B_FOLLOW_ALL, B_WILL_DRAW),
	fShelf(NULL)
{
	SetViewColor(background);
}

void ShelfView::Draw(BRect updateRect)
{
	if (fShelf == NULL || fShelf->CountReplicants() > 0)
		return;
	// Grey on light, light on dark: readable, but not louder than the views.
	rgb_color background = ViewColor();
	bool dark = background.red + background.green + background.blue < 3 * 128;
	SetHighColor(dark ? make_color(210, 210, 210) : make_color(130, 130, 130));
	font_height height;
	GetFontHeight(&height);
	BRect bounds = Bounds();
	float x = floorf((bounds.Width() - StringWidth(kEmptyHint)) / 2);
	float y = floorf((bounds.Height() + height.ascent - height.descent) / 2);
	DrawString(kEmptyHint, BPoint(fmaxf(x, 4), y));
}
