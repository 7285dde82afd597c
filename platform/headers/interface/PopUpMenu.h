#ifndef _POP_UP_MENU_H
#define _POP_UP_MENU_H

#include <Menu.h>

#include <memory>

// A menu shown at a point of the screen in a window of its own, until an
// item is chosen (a release over it, or Enter on the highlighted one) or
// the user backs out (Escape, a press outside the menu, the menu's window
// losing the focus).
//
// Go(where, deliversMessage, openAnyway, async):
//   synchronous: blocks the caller and returns the chosen item (NULL when
//   none); the item's message is sent to its target only when
//   deliversMessage is true. A window thread that calls it stops handling
//   its own messages meanwhile: from a window's hook prefer the
//   asynchronous form.
//   asynchronous: returns NULL at once; the chosen item's message is sent
//   to its target (whatever deliversMessage says). With
//   SetAsyncAutoDestruct(true) the menu deletes itself once it is done;
//   otherwise it must outlive its use.
class BPopUpMenu : public BMenu {
public:
	BPopUpMenu(const char* name, bool radioMode = true,
		bool labelFromMarked = true, menu_layout layout = B_ITEMS_IN_COLUMN);
	virtual ~BPopUpMenu();

	BMenuItem* Go(BPoint where, bool deliversMessage = false,
		bool openAnyway = false, bool async = false);
	BMenuItem* Go(BPoint where, bool deliversMessage, bool openAnyway,
		BRect clickToOpen, bool async = false);

	void SetAsyncAutoDestruct(bool on);
	bool AsyncAutoDestruct() const;

	virtual void AttachedToWindow();
	virtual void WindowActivated(bool active);

	struct State;

protected:
	virtual void _Chosen(BMenuItem* item);

private:
	BRect _PlaceOnScreen(BPoint where, float width, float height);

	std::shared_ptr<State> fState;
	bool fAutoDestruct;
};

#endif
