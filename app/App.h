#ifndef APP_H
#define APP_H

#include <Application.h>

// The application: shows the creator window and keeps the platform's
// default handling of every message.
class App : public BApplication {
public:
	App();
	virtual ~App();

	virtual void MessageReceived(BMessage* message);
};

#endif
