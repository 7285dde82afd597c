#ifndef _DRAGGER_H
#define _DRAGGER_H

#include <View.h>

class BShelf;

// The handle through which the user tears a view (its target) off as a
// replicant: pressing it and dragging drags the target's archive
// (B_ARCHIVED_OBJECT); a secondary-button press opens its menu, with
// "About" (B_ABOUT_REQUESTED to the target) and, in a shelf, "Remove
// replicant". The target is the view given, or the dragger's parent.
class BDragger : public BView {
public:
	BDragger(BRect frame, BView* target, uint32 resizingMode = B_FOLLOW_NONE,
		uint32 flags = B_WILL_DRAW);
	BDragger(BMessage* archive);
	virtual ~BDragger();

	static BArchivable* Instantiate(BMessage* archive);
	virtual status_t Archive(BMessage* data, bool deep = true) const;

	virtual void AttachedToWindow();
	virtual void DetachedFromWindow();
	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit,
		const BMessage* dragMessage);
	virtual void MessageReceived(BMessage* message);

	// The user setting that shows or hides every dragger (default shown).
	// It is kept in $XDG_CONFIG_HOME/tuckbox/draggers and takes effect at
	// once in this process.
	static status_t ShowAllDraggers();
	static status_t HideAllDraggers();
	static bool AreDraggersDrawn();

	BView* Target() const;

private:
	friend class BShelf;

	void _ShowMenu(BPoint screenWhere);

	BView* fTarget;
	BShelf* fShelf;
	bool fPressed;
	bool fDragging;
	BPoint fPressPoint;
};

#endif
