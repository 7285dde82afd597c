#ifndef _APPLICATION_H
#define _APPLICATION_H

#include <AppDefs.h>
#include <Looper.h>
#include <Messenger.h>

class BWindow;
struct app_info;

// The application: its looper runs on the thread that calls Run. Building it
// registers the signature with the roster and opens the team's port. A
// single-launch application started a second time from the same executable
// hands its launch to the running instance and exits with status 0.
// An executable with a version resource answers --help and --version, and
// refuses unknown options with status 2, before any of that happens.
class BApplication : public BLooper {
public:
	BApplication(const char* signature);
	BApplication(const char* signature, status_t* error);
	virtual ~BApplication();

	status_t InitCheck() const;

	virtual thread_id Run();
	virtual void Quit();
	virtual bool QuitRequested();
	virtual void MessageReceived(BMessage* message);
	virtual void DispatchMessage(BMessage* message, BHandler* handler);

	virtual void ReadyToRun();
	virtual void ArgvReceived(int32 argc, char** argv);
	virtual void RefsReceived(BMessage* message);
	virtual void AboutRequested();
	virtual void AppActivated(bool active);
	virtual void Pulse();

	int32 CountWindows() const;
	BWindow* WindowAt(int32 index) const;

	bool IsLaunching() const;
	const char* Signature() const;
	status_t GetAppInfo(app_info* info) const;

private:
	status_t _Init(const char* signature);

	struct AppData;
	std::unique_ptr<AppData> fAppData;
};

extern BApplication* be_app;
extern BMessenger be_app_messenger;

#endif
