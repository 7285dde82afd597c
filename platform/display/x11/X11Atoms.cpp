#include "display/x11/X11Atoms.h"

#include <Errors.h>

#include <stdlib.h>
#include <string.h>

namespace BPrivate {

status_t
X11Atoms::Intern(xcb_connection_t* connection)
{
	struct Entry {
		xcb_atom_t* atom;
		const char* name;
	} entries[] = {
		{ &wmProtocols, "WM_PROTOCOLS" },
		{ &wmDeleteWindow, "WM_DELETE_WINDOW" },
		{ &wmState, "WM_STATE" },
		{ &utf8String, "UTF8_STRING" },
		{ &netWmName, "_NET_WM_NAME" },
		{ &netWmPid, "_NET_WM_PID" },
		{ &netWmWindowType, "_NET_WM_WINDOW_TYPE" },
		{ &netWmWindowTypeNormal, "_NET_WM_WINDOW_TYPE_NORMAL" },
		{ &netWmWindowTypeDialog, "_NET_WM_WINDOW_TYPE_DIALOG" },
		{ &netWmWindowTypeDnd, "_NET_WM_WINDOW_TYPE_DND" },
		{ &netWmState, "_NET_WM_STATE" },
		{ &netWmStateModal, "_NET_WM_STATE_MODAL" },
		{ &netWmStateHidden, "_NET_WM_STATE_HIDDEN" },
		{ &netClientListStacking, "_NET_CLIENT_LIST_STACKING" },
		{ &netActiveWindow, "_NET_ACTIVE_WINDOW" },
		{ &netSupportingWmCheck, "_NET_SUPPORTING_WM_CHECK" },
		{ &tuckboxTime, "_TUCKBOX_TIME" },
		{ &netWmUserTime, "_NET_WM_USER_TIME" },
		{ &netWmIcon, "_NET_WM_ICON" },
		{ &netStartupInfoBegin, "_NET_STARTUP_INFO_BEGIN" },
		{ &netStartupInfo, "_NET_STARTUP_INFO" },
		{ &netStartupId, "_NET_STARTUP_ID" },
		{ &motifWmHints, "_MOTIF_WM_HINTS" },
		{ &netWmWindowTypeDesktop, "_NET_WM_WINDOW_TYPE_DESKTOP" },
		{ &netWmStateBelow, "_NET_WM_STATE_BELOW" },
		{ &netWmStateSticky, "_NET_WM_STATE_STICKY" },
		{ &netWmStateSkipTaskbar, "_NET_WM_STATE_SKIP_TASKBAR" },
		{ &netWmStateSkipPager, "_NET_WM_STATE_SKIP_PAGER" },
		{ &netWmDesktop, "_NET_WM_DESKTOP" },
		{ &netWorkarea, "_NET_WORKAREA" },
		{ &netCurrentDesktop, "_NET_CURRENT_DESKTOP" },
		{ &xdndAware, "XdndAware" },
		{ &xdndEnter, "XdndEnter" },
		{ &xdndPosition, "XdndPosition" },
		{ &xdndStatus, "XdndStatus" },
		{ &xdndLeave, "XdndLeave" },
		{ &xdndDrop, "XdndDrop" },
		{ &xdndFinished, "XdndFinished" },
		{ &xdndSelection, "XdndSelection" },
		{ &xdndTypeList, "XdndTypeList" },
		{ &xdndActionCopy, "XdndActionCopy" },
		{ &xdndActionMove, "XdndActionMove" },
		{ &xdndActionLink, "XdndActionLink" },
		{ &xdndActionAsk, "XdndActionAsk" },
		{ &xdndActionPrivate, "XdndActionPrivate" },
		{ &textUriList, "text/uri-list" },
		{ &incr, "INCR" },
		{ &dropData, "TUCKBOX_DROP_DATA" },
		{ &wake, "TUCKBOX_WAKE" },
		{ &xdndProxy, "XdndProxy" },
		{ &xdndActionList, "XdndActionList" },
		{ &xdndDirectSave, "XdndDirectSave0" },
		{ &xdndActionDirectSave, "XdndActionDirectSave" },
		{ &textPlain, "text/plain" },
		{ &targets, "TARGETS" },
		{ &platformMessage, "application/x-vnd.tuckbox-message" },
		{ &platformWindow, "_TUCKBOX_WINDOW" },
	};
	const size_t count = sizeof(entries) / sizeof(entries[0]);

	// All requests first, then all replies: one round trip.
	xcb_intern_atom_cookie_t cookies[count];
	for (size_t i = 0; i < count; i++) {
		cookies[i] = xcb_intern_atom(connection, 0, strlen(entries[i].name),
			entries[i].name);
	}
	status_t status = B_OK;
	for (size_t i = 0; i < count; i++) {
		xcb_intern_atom_reply_t* reply
			= xcb_intern_atom_reply(connection, cookies[i], NULL);
		if (reply == NULL) {
			*entries[i].atom = XCB_ATOM_NONE;
			status = B_ERROR;
			continue;
		}
		*entries[i].atom = reply->atom;
		free(reply);
	}
	return status;
}

} // namespace BPrivate
