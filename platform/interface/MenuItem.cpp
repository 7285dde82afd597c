/*
 * Keeps the label, shortcut, mark and enabled state of one menu entry, and turns choosing it into
 * a message. The setters for label, mark and enabled state store the value and then invalidate the
 * owning menu, which draws the change later. An item outside a menu has a null fMenu, so its
 * setters only store.
 */
#include <MenuItem.h>

#include "InvokerPrivate.h"

#include <Errors.h>
#include <Menu.h>
#include <Message.h>

namespace {

void
redraw_menu(BMenu* menu)
{
	if (menu != NULL)
		menu->Invalidate();
}

} // namespace


BMenuItem::BMenuItem(const char* label, BMessage* message, char shortcut,
	uint32 modifiers) :
	BInvoker(message, NULL, NULL),
	fLabel(label != NULL ? label : ""),
	fShortcut(shortcut),
	fModifiers(modifiers),
	fEnabled(true),
	fMarked(false),
	fSeparator(false),
	fMenu(NULL)
{
}


BMenuItem::~BMenuItem()
{
}


void
BMenuItem::SetLabel(const char* label)
{
	fLabel = label != NULL ? label : "";
	redraw_menu(fMenu);
}


const char*
BMenuItem::Label() const
{
	return fLabel.c_str();
}


void
BMenuItem::SetEnabled(bool enabled)
{
	fEnabled = enabled;
	redraw_menu(fMenu);
}


bool
BMenuItem::IsEnabled() const
{
	return fEnabled;
}


void
BMenuItem::SetMarked(bool marked)
{
	fMarked = marked;
	redraw_menu(fMenu);
}


bool
BMenuItem::IsMarked() const
{
	return fMarked;
}


void
BMenuItem::SetShortcut(char shortcut, uint32 modifiers)
{
	fShortcut = shortcut;
	fModifiers = modifiers;
}


char
BMenuItem::Shortcut(uint32* modifiers) const
{
	if (modifiers != NULL)
		*modifiers = fModifiers;
	return fShortcut;
}


BMenu*
BMenuItem::Menu() const
{
	return fMenu;
}


BRect
BMenuItem::Frame() const
{
	return fFrame;
}


status_t
BMenuItem::Invoke(BMessage* message)
{
	// Refused before a message is built, so a disabled item or a separator sends nothing.
	if (!fEnabled || fSeparator)
		return B_NOT_ALLOWED;
	BMessage copy;
	status_t status = BPrivate::stamp_invocation(this, message, this, "index",
		&copy);
	if (status != B_OK)
		return status;
	// The position is looked up at each call, so it is right after items were moved. An item
	// without a menu sends no position from here.
	if (fMenu != NULL)
		copy.AddInt32("index", fMenu->IndexOf(this));
	return BInvoker::Invoke(&copy);
}


BSeparatorItem::BSeparatorItem() :
	BMenuItem("", NULL)
{
	// Set directly, as this class's SetEnabled() ignores its argument.
	fSeparator = true;
	fEnabled = false;
}


BSeparatorItem::~BSeparatorItem()
{
}


void
BSeparatorItem::SetEnabled(bool enabled)
{
	// A separator is never chosen.
}
