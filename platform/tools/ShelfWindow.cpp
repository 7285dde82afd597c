#include "ShelfWindow.h"

#include "ShelfView.h"

#include <AppDefs.h>
#include <Application.h>
#include <Message.h>
#include <Shelf.h>

#include "display/DisplayBackend.h"
#include "interface/ShelfPrivate.h"
#include "storage/StorageUtils.h"

#include <cmath>
#include <cstdio>
#include <sstream>

int ShelfWindow::sExitStatus = 0;

namespace {

// The empty-shelf hint must come and go with the replicants.
class HostShelf : public BShelf {
public:
	HostShelf(const entry_ref* ref, BView* container) :
		BShelf(ref, container)
	{
	}

protected:
	bool CanAcceptReplicantView(BRect frame, BView* view,
		BMessage* archive) const override
	{
		ContainerView()->Invalidate();
		return true;
	}

	void ReplicantDeleted(int32 index, const BMessage* archive,
		const BView* replicant) override
	{
		ContainerView()->Invalidate();
	}
};

std::string
frame_path(const std::string& shelfPath)
{
	return shelfPath + ".frame";
}

bool
is_sane_frame(BRect frame)
{
	return std::isfinite(frame.left) && std::isfinite(frame.top)
		&& std::isfinite(frame.right) && std::isfinite(frame.bottom)
		&& fabsf(frame.left) < 100000 && fabsf(frame.top) < 100000
		&& frame.Width() >= 50 && frame.Height() >= 30 && frame.Width() < 20000
		&& frame.Height() < 20000;
}

// "<left> <top> <right> <bottom> [desktop|window]": the window's frame when
// it was last a window, and whether the shelf was on the desktop at its
// end (files written before the mode was kept hold the frame alone).
ShelfWindow::Place
read_place(const std::string& shelfPath)
{
	ShelfWindow::Place place;
	std::string content;
	if (BPrivate::read_regular_file(frame_path(shelfPath), 4096, &content)
		!= B_OK)
		return place;
	std::istringstream file(content);
	float left, top, right, bottom;
	if (!(file >> left >> top >> right >> bottom))
		return place;
	BRect frame(left, top, right, bottom);
	if (is_sane_frame(frame))
		place.frame = frame;
	std::string mode;
	place.desktop = (file >> mode) && mode == "desktop";
	return place;
}

const uint32 kPlainFlags = 0;
const uint32 kDesktopFlags = B_NOT_MOVABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE
	| B_NOT_MINIMIZABLE;

} // namespace

ShelfWindow::ShelfWindow(const std::string& path, const entry_ref* ref,
	bool desktop) :
	BWindow(desktop ? DefaultFrame() : read_place(path).frame, "Shelf",
		desktop ? B_NO_BORDER_WINDOW_LOOK : B_TITLED_WINDOW_LOOK,
		desktop ? (window_feel)BPrivate::kDesktopWindowFeel
				: B_NORMAL_WINDOW_FEEL,
		desktop ? kDesktopFlags : kPlainFlags,
		desktop ? B_ALL_WORKSPACES : B_CURRENT_WORKSPACE),
	fPath(path),
	fDesktop(desktop),
	fWindowFrame(read_place(path).frame)
{
	// The desktop ends through its menu alone (or the session's end): a
	// command key pressed on it, meant for a window that is gone, must not
	// take the desktop away.
	if (desktop) {
		RemoveShortcut('Q', B_COMMAND_KEY);
		RemoveShortcut('W', B_COMMAND_KEY);
	}
	// The desktop's own blue; white in a window, like a sheet of paper.
	rgb_color background = desktop ? make_color(51, 102, 152)
								   : make_color(255, 255, 255);
	fContainer = new ShelfView(Bounds(), background, desktop);
	AddChild(fContainer);
	fShelf = new HostShelf(ref, fContainer);
	fContainer->SetShelf(fShelf);
}

ShelfWindow::Place
ShelfWindow::SavedPlace(const std::string& path)
{
	return read_place(path);
}

status_t
ShelfWindow::FileStatus(team_id* holder) const
{
	return BPrivate::ShelfPrivate::FileStatus(fShelf, holder);
}

std::string
ShelfWindow::FileProblem() const
{
	return BPrivate::ShelfPrivate::Problem(fShelf);
}

void
ShelfWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case B_ARCHIVED_OBJECT:
			// From another program: as if dropped.
			if (fShelf != NULL)
				fShelf->MessageReceived(message);
			break;
		case B_SILENT_RELAUNCH:
			// A second shelf host on this file.
			Activate();
			break;
		case kMsgSwitchMode:
			_SwitchMode();
			break;
		default:
			BWindow::MessageReceived(message);
	}
}

bool
ShelfWindow::QuitRequested()
{
	if (fShelf != NULL && FileStatus(NULL) == B_OK) {
		// The last try at keeping what is in the shelf, before the answer
		// lets the application end.
		if (_SaveShelf("the file keeps what it held before") != B_OK)
			sExitStatus = 1;
		_SavePlace(fDesktop);
		// Saved: the shelf need not save again when it goes.
		fShelf->SetSaveLocation(NULL);
	}
	be_app->PostMessage(B_QUIT_REQUESTED);
	return true;
}

void
ShelfWindow::_SwitchMode()
{
	if (fShelf == NULL || FileStatus(NULL) != B_OK)
		return;
	// The shelf is saved and lets its file go, for the window of the other
	// mode that the application builds next to take it up. Unsaved, nothing
	// is given up: the shelf stays as it is.
	if (_SaveShelf("the shelf stays where it is") != B_OK)
		return;
	_SavePlace(!fDesktop);
	fShelf->SetSaveLocation(NULL);
	BMessage message(kMsgSwitchMode);
	message.AddBool("desktop", !fDesktop);
	be_app->PostMessage(&message);
	Quit();
}

status_t
ShelfWindow::_SaveShelf(const char* otherwise)
{
	status_t status = fShelf->Save();
	if (status != B_OK) {
		fprintf(stderr, "shelfhost: could not save the shelf to %s (%s); %s\n",
			fPath.c_str(), BPrivate::ShelfPrivate::Reason(status).c_str(),
			otherwise);
	}
	return status;
}

void
ShelfWindow::Quit()
{
	// The shelf goes before its container view.
	fContainer->SetShelf(NULL);
	delete fShelf;
	fShelf = NULL;
	BWindow::Quit();
}

void
ShelfWindow::_SavePlace(bool desktop) const
{
	// On the desktop, the frame it had as a window is kept for going back.
	BRect frame = fDesktop ? fWindowFrame : Frame();
	char text[160];
	int length = snprintf(text, sizeof(text), "%g %g %g %g %s\n", frame.left,
		frame.top, frame.right, frame.bottom, desktop ? "desktop" : "window");
	BPrivate::replace_file(frame_path(fPath), text, length);
}
