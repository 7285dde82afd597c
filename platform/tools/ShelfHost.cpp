/*
 * Keeps one window over a shelf file and relays messages to it. Start() asks the window whether it
 * got the file, then either shows it or discards it and contacts the process that holds the file.
 * A mode switch arrives later as a message, once the old window has released the file, and builds
 * a replacement over the same path and entry.
 */
#include "ShelfHost.h"

#include "ShelfWindow.h"

#include <AppDefs.h>
#include <Message.h>
#include <Messenger.h>
#include <Shelf.h>

#include "interface/ShelfFileLock.h"
#include "support/PosixErrors.h"

#include <cstdio>

const char* ShelfHost::kSignature = "application/x-vnd.tuckbox-shelfhost";

// Dereferences ref, so it must not be null; the copy serves windows built by later mode switches.
ShelfHost::ShelfHost(const std::string& path, const entry_ref* ref,
	bool desktop) :
	BApplication(kSignature),
	fPath(path),
	fRef(*ref),
	fWindow(new ShelfWindow(path, ref, desktop)),
	fWindowMessenger(fWindow)
{
}

int
ShelfHost::Start()
{
	team_id holder = -1;
	status_t status = fWindow->FileStatus(&holder);
	std::string problem = fWindow->FileProblem();
	if (!problem.empty())
		fprintf(stderr, "shelfhost: %s\n", problem.c_str());
	if (status == B_OK) {
		fWindow->Show();
		return -1;
	}
	// Quit() needs the window locked, and fWindow must not be used afterwards.
	fWindow->Lock();
	fWindow->Quit();
	if (status == B_BUSY)
		return _RaiseHolder(holder);
	if (problem.empty()) {
		fprintf(stderr, "shelfhost: cannot use %s as the shelf file: %s\n",
			fPath.c_str(), BPrivate::system_reason(status).c_str());
	}
	return 1;
}

void
ShelfHost::_SwitchMode(bool desktop)
{
	// The old window has saved the shelf, let its file go and quit.
	fWindow = new ShelfWindow(fPath, &fRef, desktop);
	fWindowMessenger = BMessenger(fWindow);
	team_id holder = -1;
	status_t status = fWindow->FileStatus(&holder);
	if (status == B_OK) {
		fWindow->Show();
		return;
	}
	// Another shelf host took the file in between: that one keeps it.
	fprintf(stderr, "shelfhost: cannot use %s as the shelf file: %s\n",
		fPath.c_str(), BPrivate::system_reason(status).c_str());
	fWindow->Lock();
	fWindow->Quit();
	PostMessage(B_QUIT_REQUESTED);
}

int
ShelfHost::_RaiseHolder(team_id holder)
{
	if (holder < 0)
		holder = BPrivate::ShelfFileLock::Holder(fPath);
	BMessenger other(kSignature, holder);
	// A negative team would let the messenger match any application with this signature, so
	// nothing is sent then.
	if (holder < 0 || other.SendMessage(B_SILENT_RELAUNCH) != B_OK) {
		fprintf(stderr,
			"shelfhost: the shelf %s is kept by another shelf "
			"host, which does not answer\n",
			fPath.c_str());
		return 1;
	}
	fprintf(stderr,
		"shelfhost: the shelf %s is open already (process %d); "
		"its window was brought to the front\n",
		fPath.c_str(), (int)holder);
	return 0;
}

void
ShelfHost::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case B_ARCHIVED_OBJECT:
		case B_SILENT_RELAUNCH:
			fWindowMessenger.SendMessage(message);
			return;
		case ShelfWindow::kMsgSwitchMode:
			_SwitchMode(message->GetBool("desktop", false));
			return;
		default:
			BApplication::MessageReceived(message);
	}
}
