// The shelf host: a window whose container view keeps replicants.
// Draggers' drops become replicants there; they are kept in a file
// ($XDG_CONFIG_HOME/tuckbox/shelf, or the one given) and re-created
// whenever the shelf host starts again. See ShelfHostOptions.h for the
// command line.

#include "ShelfHost.h"
#include "ShelfHostOptions.h"
#include "ShelfWindow.h"

#include <Entry.h>
#include <FindDirectory.h>
#include <Path.h>
#include "app/StandardOptions.h"
#include "storage/StorageUtils.h"

#include <cstdio>
#include <string>

namespace {

status_t
shelf_path(const std::string& given, std::string* path)
{
	if (!given.empty())
		return BPrivate::make_absolute(given.c_str(), path);
	BPath folder;
	status_t status = find_directory(B_USER_SETTINGS_DIRECTORY, &folder);
	if (status != B_OK)
		return status;
	path->assign(folder.Path());
	path->append("/tuckbox/shelf");
	return B_OK;
}

} // namespace

int
main(int argc, char** argv)
{
	// This program's options are its own.
	BPrivate::claim_command_line();
	ShelfHostOptions options = ShelfHostOptions::Parse(argc, argv);
	switch (options.action) {
		case ShelfHostOptions::HELP:
			ShelfHostOptions::PrintUsage(stdout);
			return 0;
		case ShelfHostOptions::VERSION:
			printf("shelfhost %s\n",
				BPrivate::app_version_text("/proc/self/exe").c_str());
			return 0;
		case ShelfHostOptions::BAD_USAGE:
			fprintf(stderr, "shelfhost: %s\n", options.error.c_str());
			ShelfHostOptions::PrintUsage(stderr);
			return 2;
		case ShelfHostOptions::RUN:
			break;
	}

	std::string path;
	entry_ref ref;
	status_t status = shelf_path(options.shelfPath, &path);
	if (status == B_OK) {
		std::string folder = path.substr(0, path.rfind('/'));
		status = BPrivate::make_private_folders(folder.empty() ? "/" : folder);
	}
	if (status == B_OK)
		status = get_ref_for_path(path.c_str(), &ref);
	if (status != B_OK) {
		fprintf(stderr, "shelfhost: cannot use %s as the shelf file: %s\n",
			path.c_str(), BPrivate::system_reason(status).c_str());
		return 1;
	}

	// Without --desktop the shelf comes back as the user left it.
	bool desktop = options.desktop || ShelfWindow::SavedPlace(path).desktop;
	ShelfHost host(path, &ref, desktop);
	int exitStatus = host.Start();
	if (exitStatus >= 0)
		return exitStatus;
	host.Run();
	return ShelfWindow::ExitStatus();
}
