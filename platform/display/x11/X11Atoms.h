#ifndef _X11_ATOMS_H
#define _X11_ATOMS_H

#include <SupportDefs.h>

#include <xcb/xcb.h>

namespace BPrivate {

// The atoms the backend speaks, interned once per connection.
struct X11Atoms {
	xcb_atom_t wmProtocols;
	xcb_atom_t wmDeleteWindow;
	xcb_atom_t wmState;
	xcb_atom_t utf8String;
	xcb_atom_t netWmName;
	xcb_atom_t netWmPid;
	xcb_atom_t netWmWindowType;
	xcb_atom_t netWmWindowTypeNormal;
	xcb_atom_t netWmWindowTypeDialog;
	xcb_atom_t netWmWindowTypeDnd;
	xcb_atom_t netWmWindowTypePopupMenu;
	xcb_atom_t netWmState;
	xcb_atom_t netWmStateModal;
	xcb_atom_t netWmStateHidden;
	xcb_atom_t netClientListStacking;
	xcb_atom_t netActiveWindow;
	xcb_atom_t netSupportingWmCheck;
	// Changed on the utility window to learn the server's time.
	xcb_atom_t tuckboxTime;
	xcb_atom_t netWmUserTime;
	xcb_atom_t netWmIcon;
	xcb_atom_t netStartupInfoBegin;
	xcb_atom_t netStartupInfo;
	xcb_atom_t netStartupId;
	xcb_atom_t motifWmHints;
	// A desktop layer (kDesktopWindowFeel).
	xcb_atom_t netWmWindowTypeDesktop;
	xcb_atom_t netWmStateBelow;
	xcb_atom_t netWmStateSticky;
	xcb_atom_t netWmStateSkipTaskbar;
	xcb_atom_t netWmStateSkipPager;
	xcb_atom_t netWmDesktop;
	xcb_atom_t netWorkarea;
	xcb_atom_t netCurrentDesktop;

	xcb_atom_t xdndAware;
	xcb_atom_t xdndEnter;
	xcb_atom_t xdndPosition;
	xcb_atom_t xdndStatus;
	xcb_atom_t xdndLeave;
	xcb_atom_t xdndDrop;
	xcb_atom_t xdndFinished;
	xcb_atom_t xdndSelection;
	xcb_atom_t xdndTypeList;
	xcb_atom_t xdndActionCopy;
	xcb_atom_t xdndActionMove;
	xcb_atom_t xdndActionLink;
	xcb_atom_t xdndActionAsk;
	xcb_atom_t xdndActionPrivate;
	xcb_atom_t textUriList;
	xcb_atom_t incr;
	// The property our selection conversions land in.
	xcb_atom_t dropData;
	// What the backend sends itself to wake its event thread.
	xcb_atom_t wake;

	// Drags out of our windows (XdndSource).
	xcb_atom_t xdndProxy;
	xcb_atom_t xdndActionList;
	xcb_atom_t xdndDirectSave;
	xcb_atom_t xdndActionDirectSave;
	xcb_atom_t textPlain;
	xcb_atom_t targets;
	// A platform message, flattened, between processes of the platform.
	xcb_atom_t platformMessage;
	// Marks the windows of platform processes.
	xcb_atom_t platformWindow;

	status_t Intern(xcb_connection_t* connection);
};

} // namespace BPrivate

#endif
