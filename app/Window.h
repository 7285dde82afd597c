#ifndef HOST_WINDOW_H
#define HOST_WINDOW_H

#include <Window.h>

class ReplicantView;

// A host window: one folder view for one dropped folder.
class Window : public BWindow {
public:
	Window(BRect frame, const char* path);
	virtual ~Window();

	virtual void MessageReceived(BMessage* message);
	virtual bool QuitRequested();

private:
	ReplicantView* fView;
};

#endif
