// A small application standing in for one that opens documents: it notes
// every document it is given, as "argv <path>" or "refs <path>" lines, in
// the file $TUCKBOX_TEST_MARKER, and "ready" once its loop runs.

#include <Application.h>
#include <Entry.h>
#include <Message.h>
#include <Path.h>

#include <cstdio>
#include <cstdlib>

namespace {

void
mark(const char* kind, const char* text)
{
	const char* marker = getenv("TUCKBOX_TEST_MARKER");
	if (marker == NULL)
		return;
	FILE* file = fopen(marker, "a");
	if (file == NULL)
		return;
	fprintf(file, "%s %s\n", kind, text);
	fclose(file);
}

class OpenerApp : public BApplication {
public:
	OpenerApp() :
		BApplication("application/x-vnd.tuckbox-test-opener")
	{
	}

	void ReadyToRun() override { mark("ready", ""); }

	void ArgvReceived(int32 argc, char** argv) override
	{
		for (int32 i = 1; i < argc; i++)
			mark("argv", argv[i]);
		PostMessage(B_QUIT_REQUESTED);
	}

	void RefsReceived(BMessage* message) override
	{
		entry_ref ref;
		for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++) {
			BPath path(&ref);
			mark("refs", path.Path() != NULL ? path.Path() : "?");
		}
	}
};

} // namespace


int
main()
{
	OpenerApp app;
	app.Run();
	return 0;
}
