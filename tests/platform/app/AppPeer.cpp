// A small application of the tests' own, on the other end of a team port.
// It says "ready <pid>" when its loop runs, "argv <arguments>" for every
// B_ARGV_RECEIVED and answers the messages the tests send it.
#include <Application.h>
#include <Message.h>
#include <Messenger.h>
#include <OS.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <signal.h>
#include <unistd.h>

class PeerApp : public BApplication {
public:
	PeerApp(const char* signature) :
		BApplication(signature)
	{
	}

	void ReadyToRun() override
	{
		printf("ready %d\n", (int)getpid());
		fflush(stdout);
	}

	void ArgvReceived(int32 argc, char** argv) override
	{
		std::string line = "argv";
		for (int32 i = 1; i < argc; i++)
			line += std::string(" ") + argv[i];
		printf("%s\n", line.c_str());
		fflush(stdout);
	}

	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
			case 'echo': {
				BMessage reply('ecco');
				reply.AddInt32("value", message->GetInt32("value", 0) + 1);
				reply.AddInt32("pid", getpid());
				reply.AddBool("remote", message->IsSourceRemote());
				const void* payload;
				ssize_t size = 0;
				if (message->FindData("payload", B_RAW_TYPE, &payload, &size)
					== B_OK)
					reply.AddData("payload", B_RAW_TYPE, payload, size);
				message->SendReply(&reply);
				break;
			}
			case 'mute':
				break;
			case 'hold':
				// Stops with the request unanswered, for the test to kill.
				printf("holding\n");
				fflush(stdout);
				raise(SIGSTOP);
				break;
			case 'busy':
				// Keeps the application's thread for a minute.
				printf("busy\n");
				fflush(stdout);
				snooze(60000000);
				break;
			case 'slow':
				snooze(message->GetInt64("delay", 0));
				message->SendReply('late');
				break;
			case 'call': {
				// Asks the messenger it was given, synchronously, and tells
				// what came back.
				BMessenger target;
				message->FindMessenger("target", &target);
				BMessage question('echo');
				question.AddInt32("value", message->GetInt32("value", 0));
				BMessage answer;
				status_t status = target.SendMessage(&question, &answer,
					5000000, 5000000);
				BMessage reply('rslt');
				reply.AddInt32("status", status);
				reply.AddInt32("what", (int32)answer.what);
				reply.AddInt32("value", answer.GetInt32("value", -1));
				message->SendReply(&reply);
				break;
			}
			default:
				BApplication::MessageReceived(message);
		}
	}
};


int
main()
{
	const char* signature = getenv("PEER_SIGNATURE");
	PeerApp app(
		signature != NULL ? signature : "application/x-vnd.tuckbox-test-peer");
	if (app.InitCheck() != B_OK)
		return 2;
	app.Run();
	printf("quit\n");
	fflush(stdout);
	return 0;
}
