#ifndef LABEL_VIEW_H
#define LABEL_VIEW_H

#include <StringView.h>

// The name of a row. A press on it is handed to the row, so the whole strip
// answers the mouse as one.
class LabelView : public BStringView {
public:
	LabelView(BRect frame, const char* name, const char* text,
		uint32 resizingMode, uint32 flags);
	virtual ~LabelView();

	virtual void MouseDown(BPoint where);
};

#endif
