/*
 * Passes a press on the name to the parent view, converted to the parent's coordinates.
 */
#include "LabelView.h"

LabelView::LabelView(BRect frame, const char* name, const char* text,
	uint32 resizingMode, uint32 flags) :
	BStringView(frame, name, text, resizingMode, flags)
{
}

LabelView::~LabelView()
{
}

void
LabelView::MouseDown(BPoint where)
{
	if (Parent() == NULL)
		return;
	Parent()->MouseDown(ConvertToParent(where));
}
