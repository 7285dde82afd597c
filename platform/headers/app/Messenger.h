#ifndef _MESSENGER_H
#define _MESSENGER_H

#include <SupportDefs.h>

class BHandler;
class BLooper;
class BMessage;

// Handler tokens with a meaning of their own.
#define B_NULL_TOKEN (-1)
#define B_PREFERRED_TOKEN (-2)

// The address of a handler: the team (process) it lives in, the port of its
// looper within that team, and the handler's token. The handler token
// B_PREFERRED_TOKEN stands for the looper's preferred handler.
class BMessenger {
public:
	BMessenger() :
		fTeam(-1),
		fPort(-1),
		fHandlerToken(B_NULL_TOKEN)
	{
	}
	BMessenger(const char* signature, team_id team = -1,
		status_t* result = NULL);
	BMessenger(const BHandler* handler, const BLooper* looper = NULL,
		status_t* result = NULL);
	BMessenger(const BMessenger& other) = default;
	~BMessenger() = default;

	BMessenger& operator=(const BMessenger& other) = default;
	bool operator==(const BMessenger& other) const
	{
		return fTeam == other.fTeam && fPort == other.fPort
			&& fHandlerToken == other.fHandlerToken;
	}
	bool operator!=(const BMessenger& other) const { return !(*this == other); }
	bool operator<(const BMessenger& other) const;

	bool IsTargetLocal() const;
	// The handler and its looper, when the target lives in this team and
	// still exists; NULL otherwise.
	BHandler* Target(BLooper** looper) const;
	bool LockTarget() const;
	status_t LockTargetWithTimeout(bigtime_t timeout) const;

	// Asynchronous sends copy the message; replies go to replyTo (be_app
	// when NULL). A target in this team is reached at once; the timeout
	// bounds the write to another team's port (B_TIMED_OUT). A target that
	// is gone gives B_BAD_PORT_ID, a handler that left its looper
	// B_BAD_HANDLER.
	status_t SendMessage(uint32 command, BHandler* replyTo = NULL) const;
	status_t SendMessage(BMessage* message, BHandler* replyTo = NULL,
		bigtime_t timeout = B_INFINITE_TIMEOUT) const;
	status_t SendMessage(BMessage* message, BMessenger replyTo,
		bigtime_t timeout = B_INFINITE_TIMEOUT) const;
	// Synchronous: waits for the reply (B_TIMED_OUT after replyTimeout). A
	// target that deletes the message unanswered gives a B_NO_REPLY reply;
	// waiting on the calling thread's own looper gives B_MESSAGE_TO_SELF.
	status_t SendMessage(uint32 command, BMessage* reply) const;
	status_t SendMessage(BMessage* message, BMessage* reply,
		bigtime_t deliveryTimeout = B_INFINITE_TIMEOUT,
		bigtime_t replyTimeout = B_INFINITE_TIMEOUT) const;

	status_t SetTo(const char* signature, team_id team = -1);
	status_t SetTo(const BHandler* handler, const BLooper* looper = NULL);

	// True while the target's looper exists (for a remote target: while its
	// team's port answers).
	bool IsValid() const;
	team_id Team() const { return fTeam; }

	// The raw address; for the platform's own transport and flattening.
	void SetTo(team_id team, port_id port, int32 handlerToken)
	{
		fTeam = team;
		fPort = port;
		fHandlerToken = handlerToken;
	}
	port_id Port() const { return fPort; }
	int32 HandlerToken() const { return fHandlerToken; }

private:
	team_id fTeam;
	port_id fPort;
	int32 fHandlerToken;
};

#endif
