#ifndef _REDRAW_ON_CHANGE_H
#define _REDRAW_ON_CHANGE_H

#include <View.h>

namespace BPrivate {

// Sets a field that a view draws from, asking for the view's redraw only
// when the value really changes. Returns whether it changed.
template <typename T>
bool
redraw_on_change(BView* view, T* field, T value)
{
	if (*field == value)
		return false;
	*field = value;
	view->Invalidate();
	return true;
}

} // namespace BPrivate

#endif // _REDRAW_ON_CHANGE_H
