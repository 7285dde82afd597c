/*
 * Turns a drop of files into host windows: MessageReceived picks out the drop message, and
 * OpenDroppedFolders walks its refs, opening one Window per folder and an alert for anything else.
 * Closing this window asks the whole application to quit.
 */
#include "CreatorWindow.h"

#include "Window.h"

#include <Alert.h>
#include <Application.h>
#include <Directory.h>
#include <Entry.h>
#include <Message.h>
#include <Path.h>
#include <StringView.h>

namespace {

const uint32 kWindowFlags = B_NOT_RESIZABLE | B_NOT_ZOOMABLE
	| B_ASYNCHRONOUS_CONTROLS;

} // namespace

CreatorWindow::CreatorWindow() :
	BWindow(BRect(50, 50, 220, 70), "Tuck box", B_TITLED_WINDOW, kWindowFlags,
		B_CURRENT_WORKSPACE)
{
	BStringView* text = new BStringView(Bounds(), "text", "Drop a folder here",
		B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW);
	text->SetAlignment(B_ALIGN_CENTER);
	AddChild(text);
}

CreatorWindow::~CreatorWindow()
{
}

void
CreatorWindow::MessageReceived(BMessage* message)
{
	if (message->what == B_SIMPLE_DATA) {
		OpenDroppedFolders(message);
		return;
	}
	BWindow::MessageReceived(message);
}

void
CreatorWindow::OpenDroppedFolders(BMessage* message)
{
	entry_ref ref;
	// FindRef fails once index passes the last ref, which ends the loop; a drop without refs opens
	// nothing.
	for (int32 index = 0; message->FindRef("refs", index, &ref) == B_OK;
		 index++) {
		BPath path(&ref);
		BDirectory directory(&ref);
		if (directory.InitCheck() != B_OK) {
			BAlert* alert = new BAlert("title", "Not a directory", "Ok", NULL,
				NULL, B_WIDTH_AS_USUAL, B_INFO_ALERT);
			// Go() without an invoker waits for the button, so later refs are handled only after
			// the alert closes.
			alert->Go();
			continue;
		}
		Window* window = new Window(BRect(100, 100, 300, 300), path.Path());
		window->Show();
	}
}

bool
CreatorWindow::QuitRequested()
{
	be_app->PostMessage(B_QUIT_REQUESTED);
	return true;
}
