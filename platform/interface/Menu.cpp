/*
 * Keeps a list of items, stacks them in a column, draws them and turns mouse and key input into a
 * choice. _LayoutItems gives each item the frame that drawing and hit testing both read, so it
 * runs again whenever the list changes or a size is asked for. The input hooks move fHighlighted,
 * an index or -1, and end in _Chosen, with NULL for backing out. BPopUpMenu has its own _Chosen,
 * which calls this one only when it delivers the item's message.
 */
#include <Menu.h>

#include <Errors.h>
#include <Font.h>
#include <InterfaceDefs.h>
#include <MenuItem.h>
#include <Message.h>
#include <Window.h>

#include <algorithm>
#include <cmath>

#include "RedrawOnChange.h"
#include "TextBaseline.h"

namespace {

// Leaves room for the tick: in a frame starting at 1 it runs from x 5 to 12, and the label starts
// at 16.
const float kLabelLeft = 16;
const float kLabelRight = 12;
const float kMinimumWidth = 60;
const float kSeparatorHeight = 7;

const rgb_color kBackground = {232, 232, 232, 255};
const rgb_color kBorder = {96, 96, 96, 255};
const rgb_color kHighlight = {160, 176, 208, 255};
const rgb_color kText = {0, 0, 0, 255};
const rgb_color kDisabledText = {150, 150, 150, 255};
const rgb_color kSeparator = {170, 170, 170, 255};

} // namespace


// The view starts with an empty frame; whoever shows it sizes it from GetPreferredSize, as
// BPopUpMenu::Go does.
BMenu::BMenu(const char* name, menu_layout layout) :
	BView(BRect(0, 0, 0, 0), name, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW),
	fLayout(layout),
	fHighlighted(-1),
	fRadioMode(false),
	fLabelFromMarked(false),
	fPressed(false)
{
	SetViewColor(kBackground);
}


BMenu::~BMenu()
{
	// Items belong to the menu from AddItem on; RemoveItem hands them back undeleted.
	for (BMenuItem* item : fItems)
		delete item;
}


bool
BMenu::AddItem(BMenuItem* item)
{
	return AddItem(item, CountItems());
}


bool
BMenu::AddItem(BMenuItem* item, int32 index)
{
	// An item can be in one menu at a time. An index equal to the count appends, so with three
	// items 0 to 3 are accepted. On false the item is still the caller's.
	if (item == NULL || item->fMenu != NULL || index < 0
		|| index > CountItems())
		return false;
	fItems.insert(fItems.begin() + index, item);
	item->fMenu = this;
	_LayoutItems();
	Invalidate();
	return true;
}


bool
BMenu::AddSeparatorItem()
{
	return AddItem(new BSeparatorItem);
}


bool
BMenu::RemoveItem(BMenuItem* item)
{
	int32 index = IndexOf(item);
	if (index < 0)
		return false;
	RemoveItem(index);
	return true;
}


BMenuItem*
BMenu::RemoveItem(int32 index)
{
	if (index < 0 || index >= CountItems())
		return NULL;
	BMenuItem* item = fItems[index];
	fItems.erase(fItems.begin() + index);
	item->fMenu = NULL;
	// The highlight is an index, not an item: with index 2 lit among three items, a removal leaves
	// a count of 2 and the highlight is dropped.
	if (fHighlighted >= CountItems())
		fHighlighted = -1;
	_LayoutItems();
	Invalidate();
	return item;
}


BMenuItem*
BMenu::ItemAt(int32 index) const
{
	if (index < 0 || index >= CountItems())
		return NULL;
	return fItems[index];
}


int32
BMenu::CountItems() const
{
	return (int32)fItems.size();
}


int32
BMenu::IndexOf(BMenuItem* item) const
{
	auto found = std::find(fItems.begin(), fItems.end(), item);
	return found == fItems.end() ? -1 : (int32)(found - fItems.begin());
}


BMenuItem*
BMenu::FindMarked() const
{
	for (BMenuItem* item : fItems) {
		if (item->IsMarked())
			return item;
	}
	return NULL;
}


status_t
BMenu::SetTargetForItems(BHandler* target)
{
	status_t result = B_OK;
	for (BMenuItem* item : fItems) {
		status_t status = item->SetTarget(target);
		// One failure does not stop the rest from being targeted; the last failure is returned.
		if (status != B_OK)
			result = status;
	}
	return result;
}


status_t
BMenu::SetTargetForItems(BMessenger messenger)
{
	for (BMenuItem* item : fItems)
		item->SetTarget(messenger);
	return B_OK;
}


void
BMenu::SetRadioMode(bool on)
{
	fRadioMode = on;
}


bool
BMenu::IsRadioMode() const
{
	return fRadioMode;
}


void
BMenu::SetLabelFromMarked(bool on)
{
	fLabelFromMarked = on;
}


bool
BMenu::IsLabelFromMarked() const
{
	return fLabelFromMarked;
}


menu_layout
BMenu::Layout() const
{
	return fLayout;
}


// Items one under the other, inside a one-pixel border.
void
BMenu::_LayoutItems()
{
	font_height height;
	be_plain_font->GetHeight(&height);
	float itemHeight = std::ceil(
						   height.ascent + height.descent + height.leading)
		+ 4;
	float width = kMinimumWidth;
	for (BMenuItem* item : fItems) {
		if (!item->IsSeparator())
			width = std::max(width,
				kLabelLeft + be_plain_font->StringWidth(item->Label())
					+ kLabelRight);
	}
	// Frames include both edges, hence the -1. With heights adding up to 12.7, an item is 13 + 4 =
	// 17 high: the first spans 1 to 17, and a separator after it 18 to 24.
	float y = 1;
	for (BMenuItem* item : fItems) {
		float h = item->IsSeparator() ? kSeparatorHeight : itemHeight;
		item->fFrame = BRect(1, y, width, y + h - 1);
		y += h;
	}
}


void
BMenu::GetPreferredSize(float* width, float* height)
{
	// Laid out anew, so that the size fits the labels as they are now. An empty menu comes out as
	// 61 by 1.
	_LayoutItems();
	float right = kMinimumWidth;
	float bottom = 1;
	for (BMenuItem* item : fItems) {
		right = std::max(right, item->fFrame.right);
		bottom = item->fFrame.bottom + 1;
	}
	// Bounds-style sizes: the border's far edge is at right + 1.
	if (width != NULL)
		*width = right + 1;
	if (height != NULL)
		*height = bottom;
}


int32
BMenu::_ItemIndexAt(BPoint where) const
{
	for (int32 i = 0; i < CountItems(); i++) {
		if (fItems[i]->fFrame.Contains(where))
			return i;
	}
	return -1;
}


void
BMenu::_Highlight(int32 index)
{
	BPrivate::redraw_on_change(this, &fHighlighted, index);
}


void
BMenu::Draw(BRect updateRect)
{
	BRect bounds = Bounds();
	SetDrawingMode(B_OP_COPY);
	SetHighColor(kBackground);
	FillRect(bounds);
	SetHighColor(kBorder);
	StrokeRect(bounds);

	font_height height;
	GetFontHeight(&height);
	for (int32 i = 0; i < CountItems(); i++) {
		BMenuItem* item = fItems[i];
		BRect frame = item->fFrame;
		// Reaches to the border even when the view is wider than the layout.
		frame.right = bounds.right - 1;
		if (item->IsSeparator()) {
			float y = std::floor((frame.top + frame.bottom) / 2);
			SetHighColor(kSeparator);
			StrokeLine(BPoint(frame.left + 2, y), BPoint(frame.right - 2, y));
			continue;
		}
		// The pointer may rest on a disabled item, so fHighlighted can name one; it is not painted
		// as lit, and neither MouseUp nor Enter chooses it.
		bool highlighted = i == fHighlighted && item->IsEnabled();
		if (highlighted) {
			SetHighColor(kHighlight);
			FillRect(frame);
		}
		SetHighColor(item->IsEnabled() ? kText : kDisabledText);
		float baseline = BPrivate::centred_baseline(frame.top,
			frame.IntegerHeight() + 1, height);
		if (item->IsMarked()) {
			// A tick left of the label.
			float x = frame.left + 4;
			StrokeLine(BPoint(x, baseline - 4), BPoint(x + 2, baseline - 2));
			StrokeLine(BPoint(x + 2, baseline - 2),
				BPoint(x + 7, baseline - 7));
		}
		DrawString(item->Label(),
			BPoint(frame.left + kLabelLeft - 1, baseline));
	}
}


void
BMenu::MouseDown(BPoint where)
{
	if (!Bounds().Contains(where)) {
		_Chosen(NULL);
		return;
	}
	fPressed = true;
	// Keeps pointer events coming while the button is down, so that a release outside the menu
	// still reaches MouseUp.
	SetMouseEventMask(B_POINTER_EVENTS, 0);
	_Highlight(_ItemIndexAt(where));
}


void
BMenu::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	if (transit == B_EXITED_VIEW || transit == B_OUTSIDE_VIEW) {
		_Highlight(-1);
		return;
	}
	_Highlight(_ItemIndexAt(where));
}


void
BMenu::MouseUp(BPoint where)
{
	bool pressed = fPressed;
	// Cleared before _Chosen, after which the menu may no longer exist. The choice itself needs no
	// press in the menu: the press that opened it may be dragged onto an item and let go there.
	fPressed = false;
	int32 index = _ItemIndexAt(where);
	BMenuItem* item = ItemAt(index);
	if (item != NULL && item->IsEnabled() && !item->IsSeparator()) {
		// Nothing of this menu may be touched after this: it may be gone.
		_Chosen(item);
		return;
	}
	// A press in the menu let go outside it backs out; the release of the
	// press that opened the menu, elsewhere, does not.
	if (pressed && !Bounds().Contains(where))
		_Chosen(NULL);
}


void
BMenu::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes != 1) {
		BView::KeyDown(bytes, numBytes);
		return;
	}
	switch (bytes[0]) {
		case B_ESCAPE:
			_Chosen(NULL);
			return;
		case B_ENTER:
		case '\r':
		case B_SPACE: {
			BMenuItem* item = ItemAt(fHighlighted);
			if (item != NULL && item->IsEnabled() && !item->IsSeparator())
				_Chosen(item);
			return;
		}
		case B_UP_ARROW:
		case B_DOWN_ARROW: {
			int32 step = bytes[0] == B_UP_ARROW ? -1 : 1;
			int32 count = CountItems();
			int32 index = fHighlighted;
			for (int32 tries = 0; tries < count; tries++) {
				// Adding count keeps the remainder from going negative: up from 0 of 3 gives (0 -
				// 1 + 3) % 3 = 2. With nothing lit, down starts at the first item and up at the
				// last. At most count tries, so a menu with nothing to choose ends the loop
				// unmoved.
				index = index < 0 ? (step > 0 ? 0 : count - 1)
								  : (index + step + count) % count;
				BMenuItem* item = fItems[index];
				if (item->IsEnabled() && !item->IsSeparator()) {
					_Highlight(index);
					break;
				}
			}
			return;
		}
		default:
			break;
	}
	// An item's shortcut chooses it.
	for (BMenuItem* item : fItems) {
		// Compared byte for byte, so 'Q' does not answer to 'q'; 0 means no shortcut.
		if (item->Shortcut() != 0 && item->Shortcut() == bytes[0]
			&& item->IsEnabled()) {
			_Chosen(item);
			return;
		}
	}
	BView::KeyDown(bytes, numBytes);
}


void
BMenu::_Chosen(BMenuItem* item)
{
	_Highlight(-1);
	if (item == NULL)
		return;
	// Marked before the message goes out, so that a radio menu already shows the new choice when
	// its target asks.
	_MarkChosen(item);
	item->Invoke();
}


void
BMenu::_MarkChosen(BMenuItem* item)
{
	if (!fRadioMode)
		return;
	for (BMenuItem* other : fItems)
		other->SetMarked(other == item);
}
