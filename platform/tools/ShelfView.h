#ifndef _SHELF_VIEW_H
#define _SHELF_VIEW_H

#include <View.h>

class BShelf;

// The shelf host's container view: the replicants stand on it; while there
// is none it shows how to put one there.
class ShelfView : public BView {
public:
	ShelfView(BRect frame, rgb_color background);

	void SetShelf(BShelf* shelf) { fShelf = shelf; }
	void Draw(BRect updateRect) override;

	static const char* kEmptyHint;

private:
	BShelf* fShelf;
};

#endif
