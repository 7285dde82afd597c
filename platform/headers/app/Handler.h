#ifndef _HANDLER_H
#define _HANDLER_H

#include <Archivable.h>

#include <optional>
#include <string>

class BLooper;
class BMessage;
class BMessageFilter;

// Something that handles messages: its MessageReceived runs on its looper's
// thread with the looper locked.
class BHandler : public BArchivable {
public:
	BHandler(const char* name = NULL);
	BHandler(BMessage* archive);
	virtual ~BHandler();

	static BArchivable* Instantiate(BMessage* archive);
	virtual status_t Archive(BMessage* data, bool deep = true) const;

	virtual void MessageReceived(BMessage* message);

	BLooper* Looper() const;
	void SetName(const char* name);
	const char* Name() const;
	virtual void SetNextHandler(BHandler* handler);
	BHandler* NextHandler() const;

	bool LockLooper();
	status_t LockLooperWithTimeout(bigtime_t timeout);
	void UnlockLooper();

	// The token that messengers use to address this handler.
	int32 Token() const { return fToken; }

private:
	friend class BLooper;
	void _SetLooper(BLooper* looper);

	int32 fToken;
	// Unset for a handler without a name (Name() is NULL then).
	std::optional<std::string> fName;
	BLooper* fLooper;
	BHandler* fNextHandler;
};

#endif
