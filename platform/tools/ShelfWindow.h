#ifndef _SHELF_WINDOW_H
#define _SHELF_WINDOW_H

#include <Entry.h>
#include <OS.h>
#include <Window.h>

#include <string>

class BShelf;
class ShelfView;

// The shelf host's window over one shelf file. In the plain mode a
// resizable window "Shelf" that remembers its frame ("<file>.frame"); on
// the desktop an undecorated window below all others, on every workspace,
// over the work area.
class ShelfWindow : public BWindow {
public:
	ShelfWindow(const std::string& path, const entry_ref* ref, bool desktop);

	// B_OK when this window keeps the file; B_BUSY when another shelf host
	// does (holder: its team).
	status_t FileStatus(team_id* holder) const;

	// A B_ARCHIVED_OBJECT from another program is added as if dropped;
	// B_SILENT_RELAUNCH (a second shelf host on the file) brings the
	// window to the front.
	void MessageReceived(BMessage* message) override;
	// Saves the shelf, for the last time.
	bool QuitRequested() override;
	void Quit() override;

	// The status the program ends with: not 0 when the last save failed.
	static int ExitStatus() { return sExitStatus; }

	static BRect DefaultFrame() { return BRect(100, 100, 499, 399); }

private:
	void _SaveFrame() const;

	std::string fPath;
	bool fDesktop;
	ShelfView* fContainer;
	BShelf* fShelf;

	static int sExitStatus;
};

#endif
