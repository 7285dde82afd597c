/*
 * Shows one line of text, aligned left, centred or right, in a view that can be archived and
 * rebuilt. fHasText keeps a NULL text apart from an empty one, though both draw alike. SetText
 * invalidates only on a real change, and Draw works out the text's place afresh from the bounds
 * and the font.
 */
#include <StringView.h>

#include <Archivable.h>
#include <Errors.h>
#include <Font.h>
#include <Message.h>

#include <cmath>

#include "RedrawOnChange.h"
#include "TextBaseline.h"


BStringView::BStringView(BRect frame, const char* name, const char* text,
	uint32 resizingMode, uint32 flags) :
	BView(frame, name, resizingMode, flags),
	fText(text != NULL ? text : ""),
	fHasText(text != NULL),
	fAlign(B_ALIGN_LEFT)
{
}


BStringView::BStringView(BMessage* archive) :
	BView(archive),
	fHasText(false),
	fAlign(B_ALIGN_LEFT)
{
	if (archive == NULL)
		return;
	const char* text;
	if (archive->FindString("_text", &text) == B_OK) {
		fText = text;
		fHasText = true;
	}
	int32 align;
	// Any other number is ignored, so fAlign stays one of the three values Draw handles.
	if (archive->FindInt32("_align", &align) == B_OK
		&& (align == B_ALIGN_LEFT || align == B_ALIGN_RIGHT
			|| align == B_ALIGN_CENTER))
		fAlign = (alignment)align;
}


BStringView::~BStringView()
{
}


BArchivable*
BStringView::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BStringView"))
		return NULL;
	return new BStringView(archive);
}


status_t
BStringView::Archive(BMessage* data, bool deep) const
{
	status_t status = BView::Archive(data, deep);
	// A NULL text writes no field, which is how the archive constructor tells it from an empty
	// one.
	if (status == B_OK && fHasText)
		status = data->AddString("_text", fText.c_str());
	if (status == B_OK)
		status = data->AddInt32("_align", fAlign);
	return status;
}


void
BStringView::SetText(const char* text)
{
	bool hasText = text != NULL;
	std::string newText = hasText ? text : "";
	if (hasText == fHasText && newText == fText)
		return;
	fText = newText;
	fHasText = hasText;
	Invalidate();
}


const char*
BStringView::Text() const
{
	// The pointer is into fText, so it lasts only until the text is changed or the view is
	// deleted.
	return fHasText ? fText.c_str() : NULL;
}


void
BStringView::SetAlignment(alignment flag)
{
	if (flag != B_ALIGN_LEFT && flag != B_ALIGN_RIGHT && flag != B_ALIGN_CENTER)
		return;
	BPrivate::redraw_on_change(this, &fAlign, flag);
}


alignment
BStringView::Alignment() const
{
	return fAlign;
}


void
BStringView::Draw(BRect updateRect)
{
	BRect bounds = Bounds();
	rgb_color viewColor = ViewColor();
	if (viewColor != B_TRANSPARENT_COLOR) {
		// The fill borrows the high colour and the drawing mode; the text below needs the caller's
		// own back.
		rgb_color high = HighColor();
		drawing_mode mode = DrawingMode();
		SetHighColor(viewColor);
		SetDrawingMode(B_OP_COPY);
		FillRect(bounds);
		SetHighColor(high);
		SetDrawingMode(mode);
	}
	if (fText.empty())
		return;

	font_height height;
	GetFontHeight(&height);
	float width = StringWidth(fText.c_str());
	// Whole pixels, so that the text lands the same wherever the view is.
	float rows = bounds.IntegerHeight() + 1;
	// Both edges of a BRect lie inside it: a view from 0 to 99 has 100 columns, and a text 41 wide
	// is centred at floor(59 / 2) = 29.
	float columns = bounds.IntegerWidth() + 1;
	float x = bounds.left;
	if (fAlign == B_ALIGN_CENTER)
		x += std::floor((columns - width) / 2);
	else if (fAlign == B_ALIGN_RIGHT)
		x += columns - width;
	float y = BPrivate::centred_baseline(bounds.top, rows, height);
	DrawString(fText.c_str(), BPoint(x, y));
}


void
BStringView::GetPreferredSize(float* width, float* height)
{
	font_height fontHeight;
	GetFontHeight(&fontHeight);
	if (width != NULL)
		*width = StringWidth(fText.c_str());
	if (height != NULL)
		*height = std::ceil(
			fontHeight.ascent + fontHeight.descent + fontHeight.leading);
}


void
BStringView::ResizeToPreferred()
{
	float width, height;
	GetPreferredSize(&width, &height);
	ResizeTo(width, height);
}
