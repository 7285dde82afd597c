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
#include <fstream>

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

// The frame the window had when it last closed, if it is a sane one.
BRect
saved_frame(const std::string& shelfPath)
{
	std::ifstream file(frame_path(shelfPath));
	float left, top, right, bottom;
	if (!(file >> left >> top >> right >> bottom))
		return ShelfWindow::DefaultFrame();
	BRect frame(left, top, right, bottom);
	bool sane = std::isfinite(left) && std::isfinite(top)
		&& std::isfinite(right) && std::isfinite(bottom) && fabsf(left) < 100000
		&& fabsf(top) < 100000 && frame.Width() >= 50 && frame.Height() >= 30
		&& frame.Width() < 20000 && frame.Height() < 20000;
	return sane ? frame : ShelfWindow::DefaultFrame();
}

const uint32 kPlainFlags = 0;
const uint32 kDesktopFlags = B_NOT_MOVABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE
	| B_NOT_MINIMIZABLE;

} // namespace

ShelfWindow::ShelfWindow(const std::string& path, const entry_ref* ref,
	bool desktop) :
	BWindow(desktop ? DefaultFrame() : saved_frame(path), "Shelf",
		desktop ? B_NO_BORDER_WINDOW_LOOK : B_TITLED_WINDOW_LOOK,
		desktop ? (window_feel)BPrivate::kDesktopWindowFeel
				: B_NORMAL_WINDOW_FEEL,
		desktop ? kDesktopFlags : kPlainFlags,
		desktop ? B_ALL_WORKSPACES : B_CURRENT_WORKSPACE),
	fPath(path),
	fDesktop(desktop)
{
	// The desktop's own blue; white in a window, like a sheet of paper.
	rgb_color background = desktop ? make_color(51, 102, 152)
								   : make_color(255, 255, 255);
	fContainer = new ShelfView(Bounds(), background);
	AddChild(fContainer);
	fShelf = new HostShelf(ref, fContainer);
	fContainer->SetShelf(fShelf);
}

status_t
ShelfWindow::FileStatus(team_id* holder) const
{
	return BPrivate::ShelfPrivate::FileStatus(fShelf, holder);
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
		status_t status = fShelf->Save();
		if (status != B_OK) {
			fprintf(stderr,
				"shelfhost: could not save the shelf to %s (%s); "
				"the file keeps what it held before\n",
				fPath.c_str(), BPrivate::ShelfPrivate::Reason(status).c_str());
			sExitStatus = 1;
		}
		if (!fDesktop)
			_SaveFrame();
		// Saved: the shelf need not save again when it goes.
		fShelf->SetSaveLocation(NULL);
	}
	be_app->PostMessage(B_QUIT_REQUESTED);
	return true;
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
ShelfWindow::_SaveFrame() const
{
	BRect frame = Frame();
	char text[128];
	int length = snprintf(text, sizeof(text), "%g %g %g %g\n", frame.left,
		frame.top, frame.right, frame.bottom);
	BPrivate::replace_file(frame_path(fPath), text, length);
}
