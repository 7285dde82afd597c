#ifndef CREATOR_WINDOW_H
#define CREATOR_WINDOW_H

#include <Window.h>

// The small window that folders are dropped on: each folder gets a host
// window of its own.
class CreatorWindow : public BWindow {
public:
	CreatorWindow();
	virtual ~CreatorWindow();

	virtual void MessageReceived(BMessage* message);
	virtual bool QuitRequested();

private:
	void OpenDroppedFolders(BMessage* message);
};

#endif
