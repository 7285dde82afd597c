#ifndef _PRIVATE_MESSAGES_H
#define _PRIVATE_MESSAGES_H

// The platform's own message codes, which the application never sends nor
// handles. Like the kits' system codes they are '_' and three capitals, so
// that BMessage::IsSystem() holds for them too; no two may be equal, nor
// equal to one of the kits' codes.

#include <SupportDefs.h>

namespace BPrivate {

enum {
	// The screen to a window: a drop, with "be:drop" the dropped message,
	// "be:reply_to" where its replies go, "where" (window), "screen_where"
	// and "be:offset".
	kMsgDrop = '_DRP',
	// The screen to a window: present the whole window again.
	kMsgExposed = '_EXP',
	// The screen to a window: the backend takes its next frame now.
	kMsgFrameReady = '_FRR',
	// The screen to a window: the user or the window manager changed its
	// frame, "frame".
	kMsgFrameChanged = '_FRC',
	// The screen to a window: it became (or stopped being) the focus
	// window, "active".
	kMsgActivated = '_WAT',
	// The screen to a window: draw at "scale" (int32) device pixels per
	// unit from now on (it came on an output of another scale).
	kMsgScaleChanged = '_WSC',
	// To a window: a no-op asked synchronously, to wait until the window
	// has handled what was queued before it.
	kMsgSync = '_SYN',
	// A window to itself: run the pending updates.
	kMsgUpdate = '_UPD',
	// The dragger's menu to its dragger: "About" chosen.
	kMsgDraggerAbout = '_DAB',
	// The dragger's menu to its dragger, and the dragger to its shelf:
	// remove the replicant.
	kMsgDraggerRemove = '_DRM',
	// To every dragger of this process: the handles were shown or hidden,
	// draw again.
	kMsgVisibilityChanged = '_DVC',
	// The shelf saver to its shelf: a file asked for is written, "status"
	// (int32) and "generation" (int64, as asked).
	kMsgShelfSaved = '_SSV'
};

} // namespace BPrivate

#endif // _PRIVATE_MESSAGES_H
