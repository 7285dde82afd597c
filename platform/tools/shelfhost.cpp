// The shelf host: a window "Shelf" whose container view keeps replicants.
// Draggers' drops become replicants there; they are kept in a file
// ($XDG_CONFIG_HOME/tuckbox/shelf, or the path given as the argument) and
// re-created whenever the shelf host starts again. A B_ARCHIVED_OBJECT sent
// to the application (from another program) is added as if dropped.
//
//     shelfhost [shelf-file]

#include <AppDefs.h>
#include <Application.h>
#include <Entry.h>
#include <Message.h>
#include <Shelf.h>
#include <View.h>
#include <Window.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace {

const char* kSignature = "application/x-vnd.tuckbox-shelfhost";

std::string default_shelf_path()
{
	const char* config = getenv("XDG_CONFIG_HOME");
	std::string folder;
	if (config != NULL && config[0] == '/')
		folder = config;
	else if (const char* home = getenv("HOME"))
		folder = std::string(home) + "/.config";
	else
		folder = ".";
	return folder + "/tuckbox/shelf";
}

void make_parent_folders(const std::string& path)
{
	for (size_t slash = path.find('/', 1); slash != std::string::npos;
			slash = path.find('/', slash + 1))
		mkdir(path.substr(0, slash).c_str(), 0755);
}

class ShelfWindow : public BWindow {
public:
	ShelfWindow(const entry_ref* ref)
		:
		BWindow(BRect(100, 100, 499, 399), "Shelf", B_TITLED_WINDOW, 0)
	{
		fContainer = new BView(Bounds(), "shelf container", B_FOLLOW_ALL,
			B_WILL_DRAW);
		fContainer->SetViewColor(make_color(255, 255, 255));
		AddChild(fContainer);
		fShelf = new BShelf(ref, fContainer);
	}

	BShelf* Shelf() const { return fShelf; }

	bool QuitRequested() override
	{
		// The shelf saves as it goes: now, on this thread, before the
		// answer lets the application end.
		delete fShelf;
		fShelf = NULL;
		be_app->PostMessage(B_QUIT_REQUESTED);
		return true;
	}

private:
	BView* fContainer;
	BShelf* fShelf;
};

class ShelfHost : public BApplication {
public:
	ShelfHost(const entry_ref* ref)
		:
		BApplication(kSignature)
	{
		fWindow = new ShelfWindow(ref);
		fWindow->Show();
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == B_ARCHIVED_OBJECT) {
			// Handed on to the shelf, on its window's thread.
			if (fWindow->Lock()) {
				if (fWindow->Shelf() != NULL)
					fWindow->PostMessage(message, fWindow->Shelf());
				fWindow->Unlock();
			}
			return;
		}
		BApplication::MessageReceived(message);
	}

private:
	ShelfWindow* fWindow;
};

} // namespace

int main(int argc, char** argv)
{
	std::string path = argc > 1 ? argv[1] : default_shelf_path();
	make_parent_folders(path);
	entry_ref ref;
	status_t status = get_ref_for_path(path.c_str(), &ref);
	if (status != B_OK) {
		fprintf(stderr, "shelfhost: cannot use %s as the shelf file\n",
			path.c_str());
		return 1;
	}
	ShelfHost host(&ref);
	host.Run();
	return 0;
}
