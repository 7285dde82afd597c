#ifndef _SHELF_WINDOW_H
#define _SHELF_WINDOW_H

#include <Entry.h>
#include <OS.h>
#include <Window.h>

#include <string>

class BShelf;
class ShelfView;

// The shelf host's window over one shelf file. In the plain mode a
// resizable window "Shelf"; on the desktop an undecorated window below all
// others, on every workspace, over the work area, that command keys do not
// end. Which of the two it was at its end, and its frame as a window, are
// kept in "<file>.frame". Its menu switches between the two: the window
// saves the shelf, lets the file go and quits, and the application builds
// the window of the other mode (kMsgSwitchMode, "desktop").
class ShelfWindow : public BWindow {
public:
	static const uint32 kMsgSwitchMode = 'shMD';

	struct Place {
		BRect frame = DefaultFrame();
		bool desktop = false;
	};

	ShelfWindow(const std::string& path, const entry_ref* ref, bool desktop);

	// Where the shelf of path was at its last end.
	static Place SavedPlace(const std::string& path);

	// B_OK when this window keeps the file; B_BUSY when another shelf host
	// does (holder: its team).
	status_t FileStatus(team_id* holder) const;
	// What went wrong as the file was read, for the user; empty when
	// nothing did.
	std::string FileProblem() const;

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
	void _SwitchMode();
	// Saves the shelf; says on standard error what failed and what
	// happens instead.
	status_t _SaveShelf(const char* otherwise);
	void _SavePlace(bool desktop) const;

	std::string fPath;
	bool fDesktop;
	// The frame as a window: the current one, or on the desktop the one
	// to go back to.
	BRect fWindowFrame;
	ShelfView* fContainer;
	BShelf* fShelf;

	static int sExitStatus;
};

#endif
