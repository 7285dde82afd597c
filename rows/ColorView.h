#ifndef COLOR_VIEW_H
#define COLOR_VIEW_H

#include <Bitmap.h>
#include <View.h>

// The mini icon of a row. It owns its bitmap.
class ColorView : public BView {
public:
	ColorView(BRect frame, const char* name, uint32 resizingMode, uint32 flags,
		BBitmap* icon);
	virtual ~ColorView();

	virtual status_t Archive(BMessage* data, bool deep = true) const;
	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);

private:
	BBitmap* fIcon;
};

#endif
