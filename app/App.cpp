/*
 * Constructing the application already opens the drop window; Show() starts that window's own
 * thread.
 */
#include "App.h"

#include "CreatorWindow.h"

App::App() :
	BApplication("application/x-vnd.quenby.Tuckbox")
{
	CreatorWindow* window = new CreatorWindow();
	window->Show();
}

App::~App()
{
}

void
App::MessageReceived(BMessage* message)
{
	BApplication::MessageReceived(message);
}
