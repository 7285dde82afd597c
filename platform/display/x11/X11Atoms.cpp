/*
 * Asks the X server for the numeric ids of a fixed set of names and stores them in the members of
 * X11Atoms. A table pairs each name with a pointer to the member that receives its id, so one loop
 * sends the requests and a second collects the replies. The table's size is checked against the
 * struct's at compile time. A name that fails leaves its own member at XCB_ATOM_NONE without
 * stopping the others.
 */
#include "display/x11/X11Atoms.h"

#include <Errors.h>

#include <stdlib.h>
#include <string.h>

namespace BPrivate {

namespace {

struct AtomName {
	xcb_atom_t X11Atoms::*atom;
	const char* name;
};

// The order of rows is free, since each carries its own destination; the names must match the
// protocol strings exactly, as atoms are case-sensitive.
const AtomName kAtomNames[] = {
	{&X11Atoms::wmProtocols, "WM_PROTOCOLS"},
	{&X11Atoms::wmDeleteWindow, "WM_DELETE_WINDOW"},
	{&X11Atoms::wmState, "WM_STATE"},
	{&X11Atoms::utf8String, "UTF8_STRING"},
	{&X11Atoms::netWmName, "_NET_WM_NAME"},
	{&X11Atoms::netWmPid, "_NET_WM_PID"},
	{&X11Atoms::netWmWindowType, "_NET_WM_WINDOW_TYPE"},
	{&X11Atoms::netWmWindowTypeNormal, "_NET_WM_WINDOW_TYPE_NORMAL"},
	{&X11Atoms::netWmWindowTypeDialog, "_NET_WM_WINDOW_TYPE_DIALOG"},
	{&X11Atoms::netWmWindowTypeDnd, "_NET_WM_WINDOW_TYPE_DND"},
	{&X11Atoms::netWmWindowTypePopupMenu, "_NET_WM_WINDOW_TYPE_POPUP_MENU"},
	{&X11Atoms::netWmState, "_NET_WM_STATE"},
	{&X11Atoms::netWmStateModal, "_NET_WM_STATE_MODAL"},
	{&X11Atoms::netWmStateHidden, "_NET_WM_STATE_HIDDEN"},
	{&X11Atoms::netClientListStacking, "_NET_CLIENT_LIST_STACKING"},
	{&X11Atoms::netActiveWindow, "_NET_ACTIVE_WINDOW"},
	{&X11Atoms::netSupportingWmCheck, "_NET_SUPPORTING_WM_CHECK"},
	{&X11Atoms::tuckboxTime, "_TUCKBOX_TIME"},
	{&X11Atoms::netWmUserTime, "_NET_WM_USER_TIME"},
	{&X11Atoms::netWmIcon, "_NET_WM_ICON"},
	{&X11Atoms::netStartupInfoBegin, "_NET_STARTUP_INFO_BEGIN"},
	{&X11Atoms::netStartupInfo, "_NET_STARTUP_INFO"},
	{&X11Atoms::netStartupId, "_NET_STARTUP_ID"},
	{&X11Atoms::motifWmHints, "_MOTIF_WM_HINTS"},
	{&X11Atoms::netWmWindowTypeDesktop, "_NET_WM_WINDOW_TYPE_DESKTOP"},
	{&X11Atoms::netWmStateBelow, "_NET_WM_STATE_BELOW"},
	{&X11Atoms::netWmStateSticky, "_NET_WM_STATE_STICKY"},
	{&X11Atoms::netWmStateSkipTaskbar, "_NET_WM_STATE_SKIP_TASKBAR"},
	{&X11Atoms::netWmStateSkipPager, "_NET_WM_STATE_SKIP_PAGER"},
	{&X11Atoms::netWmDesktop, "_NET_WM_DESKTOP"},
	{&X11Atoms::netWorkarea, "_NET_WORKAREA"},
	{&X11Atoms::netCurrentDesktop, "_NET_CURRENT_DESKTOP"},
	{&X11Atoms::xdndAware, "XdndAware"},
	{&X11Atoms::xdndEnter, "XdndEnter"},
	{&X11Atoms::xdndPosition, "XdndPosition"},
	{&X11Atoms::xdndStatus, "XdndStatus"},
	{&X11Atoms::xdndLeave, "XdndLeave"},
	{&X11Atoms::xdndDrop, "XdndDrop"},
	{&X11Atoms::xdndFinished, "XdndFinished"},
	{&X11Atoms::xdndSelection, "XdndSelection"},
	{&X11Atoms::xdndTypeList, "XdndTypeList"},
	{&X11Atoms::xdndActionCopy, "XdndActionCopy"},
	{&X11Atoms::xdndActionMove, "XdndActionMove"},
	{&X11Atoms::xdndActionLink, "XdndActionLink"},
	{&X11Atoms::xdndActionAsk, "XdndActionAsk"},
	{&X11Atoms::xdndActionPrivate, "XdndActionPrivate"},
	{&X11Atoms::textUriList, "text/uri-list"},
	{&X11Atoms::incr, "INCR"},
	{&X11Atoms::dropData, "TUCKBOX_DROP_DATA"},
	{&X11Atoms::wake, "TUCKBOX_WAKE"},
	{&X11Atoms::xdndProxy, "XdndProxy"},
	{&X11Atoms::xdndActionList, "XdndActionList"},
	{&X11Atoms::xdndDirectSave, "XdndDirectSave0"},
	{&X11Atoms::xdndActionDirectSave, "XdndActionDirectSave"},
	{&X11Atoms::textPlain, "text/plain"},
	{&X11Atoms::targets, "TARGETS"},
	{&X11Atoms::platformMessage, "application/x-vnd.tuckbox-message"},
	{&X11Atoms::platformWindow, "_TUCKBOX_WINDOW"},
};

// The check below counts, so X11Atoms may hold nothing but xcb_atom_t members. A new member
// without a row makes the struct 4 bytes larger than the rows account for, and the build stops.
const size_t kAtomCount = sizeof(kAtomNames) / sizeof(kAtomNames[0]);
// An atom added to X11Atoms needs its name here.
static_assert(sizeof(X11Atoms) == kAtomCount * sizeof(xcb_atom_t),
	"every atom of X11Atoms has a name in kAtomNames");

} // namespace


status_t
X11Atoms::Intern(xcb_connection_t* connection)
{
	// All requests first, then all replies: one round trip.
	xcb_intern_atom_cookie_t cookies[kAtomCount];
	for (size_t i = 0; i < kAtomCount; i++) {
		// The 0 is only_if_exists: the server creates a name it does not know yet instead of
		// answering with no atom. The length leaves out the terminating NUL, which is not part of
		// an atom's name.
		cookies[i] = xcb_intern_atom(connection, 0, strlen(kAtomNames[i].name),
			kAtomNames[i].name);
	}
	status_t status = B_OK;
	for (size_t i = 0; i < kAtomCount; i++) {
		// Waiting for the first reply also flushes the queued requests. Index i ties cookie and
		// row together, so both loops must walk the table alike.
		xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection,
			cookies[i], NULL);
		if (reply == NULL) {
			this->*kAtomNames[i].atom = XCB_ATOM_NONE;
			status = B_ERROR;
			// Going on collects the remaining replies, which would otherwise stay queued in xcb;
			// the status still ends as B_ERROR.
			continue;
		}
		this->*kAtomNames[i].atom = reply->atom;
		// xcb allocates each reply with malloc and leaves it to the caller to free.
		free(reply);
	}
	return status;
}

} // namespace BPrivate
