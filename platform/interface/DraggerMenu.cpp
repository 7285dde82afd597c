#include "interface/DraggerMenu.h"

#include <Message.h>
#include <MenuItem.h>
#include <PopUpMenu.h>

namespace BPrivate {

void
DraggerMenu::Show(const BMessenger& dragger, BPoint screenWhere, bool inShelf)
{
	// Asynchronous: the dragger's window goes on handling its messages, and
	// the chosen item's message comes back to the dragger.
	BPopUpMenu* menu = new BPopUpMenu("Replicant", false, false);
	menu->AddItem(new BMenuItem("About", new BMessage(kMsgDraggerAbout)));
	if (inShelf) {
		menu->AddItem(
			new BMenuItem("Remove replicant", new BMessage(kMsgDraggerRemove)));
	}
	menu->SetTargetForItems(dragger);
	menu->SetAsyncAutoDestruct(true);
	menu->Go(screenWhere, true, true, true);
}

} // namespace BPrivate
