/*
 * Paints a white square with the row's icon over it, and passes each press on it to the parent
 * view in the parent's coordinates.
 */
#include "ColorView.h"

ColorView::ColorView(BRect frame, const char* name, uint32 resizingMode,
	uint32 flags, BBitmap* icon) :
	BView(frame, name, resizingMode, flags),
	fIcon(icon)
{
}

ColorView::~ColorView()
{
	// Nobody else keeps the icon: without this every removed row leaks it.
	delete fIcon;
}

status_t
ColorView::Archive(BMessage* data, bool deep) const
{
	return BView::Archive(data, deep);
}

void
ColorView::Draw(BRect updateRect)
{
	SetDrawingMode(B_OP_COPY);
	SetHighColor(255, 255, 255, 255);
	FillRect(Bounds(), B_SOLID_HIGH);
	// B_OP_OVER leaves out the bitmap's transparent pixels, so the white shows through.
	SetDrawingMode(B_OP_OVER);
	if (fIcon != NULL)
		DrawBitmap(fIcon, BPoint(0, 0));
}

void
ColorView::MouseDown(BPoint where)
{
	if (Parent() == NULL)
		return;
	Parent()->MouseDown(ConvertToParent(where));
}
