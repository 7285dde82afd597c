#ifndef _MENU_H
#define _MENU_H

#include <Messenger.h>
#include <View.h>

#include <vector>

class BMenuItem;

enum menu_layout {
	B_ITEMS_IN_ROW = 0,
	B_ITEMS_IN_COLUMN,
	B_ITEMS_IN_MATRIX
};

// A list of items, one a row. The menu owns its items. Only column menus
// are drawn; BPopUpMenu shows one in a window of its own.
class BMenu : public BView {
public:
	BMenu(const char* name, menu_layout layout = B_ITEMS_IN_COLUMN);
	virtual ~BMenu();

	bool AddItem(BMenuItem* item);
	bool AddItem(BMenuItem* item, int32 index);
	bool AddSeparatorItem();
	bool RemoveItem(BMenuItem* item);
	BMenuItem* RemoveItem(int32 index);
	BMenuItem* ItemAt(int32 index) const;
	int32 CountItems() const;
	int32 IndexOf(BMenuItem* item) const;
	BMenuItem* FindMarked() const;
	virtual status_t SetTargetForItems(BHandler* target);
	virtual status_t SetTargetForItems(BMessenger messenger);
	void SetRadioMode(bool on);
	bool IsRadioMode() const;
	void SetLabelFromMarked(bool on);
	bool IsLabelFromMarked() const;
	menu_layout Layout() const;

	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit,
		const BMessage* dragMessage);
	virtual void MouseUp(BPoint where);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void GetPreferredSize(float* width, float* height);

protected:
	// The menu was used up: item chosen (NULL when the user backed out).
	virtual void _Chosen(BMenuItem* item);
	// In radio mode, item becomes the one marked item.
	void _MarkChosen(BMenuItem* item);
	void _LayoutItems();
	int32 _ItemIndexAt(BPoint where) const;
	void _Highlight(int32 index);

private:
	std::vector<BMenuItem*> fItems;
	menu_layout fLayout;
	int32 fHighlighted;
	bool fRadioMode;
	bool fLabelFromMarked;
	bool fPressed;
};

#endif
