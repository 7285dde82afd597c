#ifndef _SHELF_HOST_H
#define _SHELF_HOST_H

#include <Application.h>
#include <Entry.h>
#include <Messenger.h>

#include <string>

class ShelfWindow;

// The shelf host's application: one window over one shelf file. What is
// sent to the application from other programs goes to the window:
// B_ARCHIVED_OBJECT (added to the shelf as if dropped) and
// B_SILENT_RELAUNCH (a second shelf host on the same file: the window comes
// to the front). The window's menu switching between the desktop and a
// window has the application build the window of the other mode.
class ShelfHost : public BApplication {
public:
	static const char* kSignature;

	ShelfHost(const std::string& path, const entry_ref* ref, bool desktop);

	// Shows the window, or, when another shelf host keeps the file, brings
	// that one's window to the front instead. The program's exit status
	// when it should end at once, else -1.
	int Start();

	void MessageReceived(BMessage* message) override;

private:
	int _RaiseHolder(team_id holder);
	void _SwitchMode(bool desktop);

	std::string fPath;
	entry_ref fRef;
	ShelfWindow* fWindow;
	// The window goes by itself when it quits.
	BMessenger fWindowMessenger;
};

#endif
