#ifndef _SHELF_VIEW_H
#define _SHELF_VIEW_H

#include <View.h>

class BShelf;

// The shelf host's container view: the replicants stand on it; while there
// is none it shows how to put one there. A secondary-button press on it
// opens the shelf's menu: "Show handles" or "Hide handles" (every
// dragger's, a user setting), "Show as the desktop" or "Show in a window"
// (the shelf's mode) and "Quit" (the only way out of a desktop shelf but
// the session's end).
class ShelfView : public BView {
public:
	ShelfView(BRect frame, rgb_color background, bool desktop);

	void SetShelf(BShelf* shelf) { fShelf = shelf; }
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MessageReceived(BMessage* message) override;

	static const char* kEmptyHint;

private:
	BShelf* fShelf;
	bool fDesktop;
};

#endif
