// A file manager of the platform's own, in a process of its own, as the
// tests stand it in: a window "Move target" at the frame its arguments give
// that answers a dropped file drag with a move request into its folder,
// like the platform's Tracker does. It prints "ready" once shown, "asked
// name=N" for each request it sends and "replied" when the row's reply
// comes back.
//   move_target_peer FOLDER LEFT TOP

#include <AppDefs.h>
#include <Application.h>
#include <Entry.h>
#include <Message.h>
#include <View.h>
#include <Window.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

class FolderView : public BView {
public:
	FolderView(BRect frame, const char* folder) :
		BView(frame, "folder", B_FOLLOW_ALL, B_WILL_DRAW),
		fFolder(folder)
	{
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == B_SIMPLE_DATA && message->WasDropped()) {
			const char* name = message->GetString("be:clip_name", "");
			BMessage request(B_MOVE_TARGET);
			entry_ref folder;
			get_ref_for_path(fFolder.c_str(), &folder);
			request.AddRef("directory", &folder);
			request.AddString("name", name);
			printf("asked name=%s\n", name);
			message->SendReply(&request, this);
			return;
		}
		if (message->what == B_MIME_DATA && message->IsReply()) {
			printf("replied\n");
			return;
		}
		BView::MessageReceived(message);
	}

private:
	std::string fFolder;
};


class PeerApp : public BApplication {
public:
	PeerApp(const char* folder, float left, float top) :
		BApplication("application/x-vnd.tuckbox-test-move-target")
	{
		BWindow* window = new BWindow(BRect(left, top, left + 199, top + 199),
			"Move target", B_TITLED_WINDOW, B_QUIT_ON_WINDOW_CLOSE);
		window->AddChild(new FolderView(window->Bounds(), folder));
		window->Show();
	}

	void ReadyToRun() override { printf("ready\n"); }
};

} // namespace


int
main(int argc, char** argv)
{
	setvbuf(stdout, NULL, _IOLBF, 0);
	if (argc != 4) {
		fprintf(stderr, "usage: move_target_peer FOLDER LEFT TOP\n");
		return 2;
	}
	PeerApp app(argv[1], atof(argv[2]), atof(argv[3]));
	app.Run();
	return 0;
}
