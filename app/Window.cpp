/*
 * Fills one fixed-size window with a ReplicantView built for the given path. Closing it ends just
 * this window: QuitRequested agrees without telling the application.
 */
#include "Window.h"

#include "ReplicantView.h"

namespace {

const uint32 kWindowFlags = B_NOT_RESIZABLE | B_NOT_ZOOMABLE
	| B_ASYNCHRONOUS_CONTROLS;

} // namespace

Window::Window(BRect frame, const char* path) :
	BWindow(frame, "Replicant holder", B_TITLED_WINDOW, kWindowFlags,
		B_CURRENT_WORKSPACE)
{
	fView = new ReplicantView(Bounds(), path);
	AddChild(fView);
}

Window::~Window()
{
}

void
Window::MessageReceived(BMessage* message)
{
	BWindow::MessageReceived(message);
}

bool
Window::QuitRequested()
{
	return true;
}
