// Opening entries and starting applications: BRoster's Launch and FindApp.
//
// A program (a regular file we may execute whose content starts with the
// ELF magic) is started directly. A script is not: though executable, it is
// a document like any other, opened by the application its type goes to, as
// desktop file managers do; a click never runs it. A running application of the
// platform that is single- or exclusive-launch gets the arguments or refs
// as a message instead, and Launch answers B_ALREADY_RUNNING. Any other
// entry goes to its preferred application: the node's own BEOS:PREF_APP,
// else the type database's (the platform's record, then the desktop's
// default). A signature of the form "application/x-vnd.desktop-<id>" names a
// desktop application, started through GIO with the files as a list, never
// through a shell.
//
// Started programs are detached: a session of their own, standard input and
// output on /dev/null, descriptors above 2 closed, signals at their defaults,
// and this process's environment. A reaper thread waits for each child, so
// none is left a zombie.

#include <Roster.h>

#include <Entry.h>
#include <Message.h>
#include <Messenger.h>
#include <MimeType.h>
#include <Node.h>
#include <NodeInfo.h>
#include <Path.h>

#include "support/FileDescriptor.h"
#include "storage/MimeAppsList.h"
#include "storage/MimeDatabase.h"
#include "storage/MimeSniffer.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

typedef std::vector<std::string> ArgumentList;

status_t
spawn_status(int error)
{
	switch (error) {
		case ENOENT:
		case ENOTDIR:
			return B_ENTRY_NOT_FOUND;
		case EACCES:
		case ENOEXEC:
		case EPERM:
			return B_LAUNCH_FAILED_EXECUTABLE;
		case ENOMEM:
			return B_NO_MEMORY;
		default:
			return B_LAUNCH_FAILED;
	}
}

void
reap_later(pid_t child)
{
	std::thread([child]() {
		pthread_setname_np(pthread_self(), "child reaper");
		int status;
		while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
		}
	}).detach();
}

// Starts path with the arguments (argv[0] is path), detached.
status_t
spawn_detached(const std::string& path, const ArgumentList& arguments,
	team_id* team)
{
	std::vector<char*> argv;
	argv.push_back(const_cast<char*>(path.c_str()));
	for (const std::string& argument : arguments)
		argv.push_back(const_cast<char*>(argument.c_str()));
	argv.push_back(NULL);

	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
	posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
	posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
#if defined(__GLIBC__) \
	&& (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
	posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif

	posix_spawnattr_t attributes;
	posix_spawnattr_init(&attributes);
	sigset_t none;
	sigemptyset(&none);
	sigset_t all;
	sigfillset(&all);
	posix_spawnattr_setsigmask(&attributes, &none);
	posix_spawnattr_setsigdefault(&attributes, &all);
	posix_spawnattr_setflags(&attributes,
		POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

	pid_t child = -1;
	int error = posix_spawn(&child, path.c_str(), &actions, &attributes,
		argv.data(), environ);
	posix_spawnattr_destroy(&attributes);
	posix_spawn_file_actions_destroy(&actions);
	if (error != 0)
		return spawn_status(error);

	reap_later(child);
	if (team != NULL)
		*team = child;
	return B_OK;
}

status_t
path_for_ref(const entry_ref* ref, std::string* path)
{
	if (ref == NULL || ref->name == NULL)
		return B_BAD_VALUE;
	BPath resolved(ref);
	if (resolved.InitCheck() != B_OK || resolved.Path() == NULL)
		return B_ENTRY_NOT_FOUND;
	*path = resolved.Path();
	struct stat st;
	if (stat(path->c_str(), &st) != 0)
		return errno == ELOOP ? B_LAUNCH_FAILED_NO_RESOLVE_LINK
							  : B_ENTRY_NOT_FOUND;
	return B_OK;
}

// A regular file we may run whose content says it is a program.
bool
is_executable(const std::string& path)
{
	if (access(path.c_str(), X_OK) != 0)
		return false;
	BPrivate::FileDescriptor file(open(path.c_str(), O_PATH | O_CLOEXEC));
	if (!file.IsValid())
		return false;
	return BPrivate::is_elf_executable(file.Get());
}

bool
is_single_launch(const app_info& info)
{
	return (info.flags & B_LAUNCH_MASK) != B_MULTIPLE_LAUNCH;
}

// The message a running single-launch application gets in place of a new
// instance: the initial message itself, else the arguments.
status_t
send_to_running(const app_info& info, const BMessage* message,
	const ArgumentList& arguments)
{
	BMessenger messenger(info.signature[0] != '\0' ? info.signature : NULL,
		info.team);
	if (!messenger.IsValid())
		return B_BAD_TEAM_ID;
	if (message != NULL) {
		BMessage copy(*message);
		return messenger.SendMessage(&copy);
	}
	if (arguments.empty())
		return B_OK;
	BMessage argv(B_ARGV_RECEIVED);
	argv.AddInt32("argc", (int32)arguments.size() + 1);
	BPath executable(&info.ref);
	argv.AddString("argv", executable.Path() != NULL ? executable.Path() : "");
	for (const std::string& argument : arguments)
		argv.AddString("argv", argument.c_str());
	return messenger.SendMessage(&argv);
}

// Hands the running instance what a new one would have got; on success
// B_ALREADY_RUNNING, with its team.
status_t
hand_to_running(const app_info& info, const BMessage* message,
	const ArgumentList& arguments, team_id* team)
{
	status_t status = send_to_running(info, message, arguments);
	if (status != B_OK)
		return status;
	if (team != NULL)
		*team = info.team;
	return B_ALREADY_RUNNING;
}

// The paths of a B_REFS_RECEIVED message's refs, for a program that takes
// its documents as arguments.
ArgumentList
arguments_from_refs(const BMessage* message)
{
	ArgumentList arguments;
	if (message == NULL || message->what != B_REFS_RECEIVED)
		return arguments;
	entry_ref ref;
	for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++) {
		BPath path(&ref);
		if (path.Path() != NULL)
			arguments.push_back(path.Path());
	}
	return arguments;
}

// Starts the program at path, or hands a running single-launch instance of
// it the message or the arguments.
status_t
launch_executable(const std::string& path, const BMessage* message,
	const ArgumentList& arguments, team_id* team)
{
	entry_ref ref;
	app_info info;
	if (get_ref_for_path(path.c_str(), &ref) == B_OK
		&& be_roster->GetAppInfo(&ref, &info) == B_OK && is_single_launch(info))
		return hand_to_running(info, message, arguments, team);
	ArgumentList all = arguments;
	ArgumentList fromRefs = arguments_from_refs(message);
	all.insert(all.end(), fromRefs.begin(), fromRefs.end());
	return spawn_detached(path, all, team);
}

// Runs in the started program before it executes: a session of its own.
void
detach_child(gpointer)
{
	setsid();
}

// GIO started the program; its pid is the team.
void
remember_pid(GDesktopAppInfo*, GPid pid, gpointer data)
{
	*(team_id*)data = (team_id)pid;
}

status_t
launch_desktop_app(GAppInfo* app, const ArgumentList& files, team_id* team)
{
	if (!G_IS_DESKTOP_APP_INFO(app))
		return B_LAUNCH_FAILED_APP_NOT_FOUND;
	GList* uris = NULL;
	for (const std::string& file : files) {
		GFile* location = g_file_new_for_path(file.c_str());
		uris = g_list_append(uris, g_file_get_uri(location));
		g_object_unref(location);
	}
	BPrivate::FileDescriptor null(open("/dev/null", O_RDWR | O_CLOEXEC));
	team_id started = -1;
	GError* error = NULL;
	gboolean launched
		= g_desktop_app_info_launch_uris_as_manager_with_fds(G_DESKTOP_APP_INFO(
																 app),
			uris, NULL, G_SPAWN_SEARCH_PATH, detach_child, NULL, remember_pid,
			&started, null.Get(), null.Get(), null.Get(), &error);
	g_list_free_full(uris, g_free);
	if (!launched) {
		g_clear_error(&error);
		return B_LAUNCH_FAILED;
	}
	if (team != NULL)
		*team = started;
	return B_OK;
}

// The desktop file is looked for afresh, so that an application installed
// a moment ago is found; GIO's own index follows the folders only later.
GDesktopAppInfo*
desktop_app_for(const std::string& desktopId)
{
	std::string file = BPrivate::find_desktop_file(desktopId);
	GDesktopAppInfo* app = file.empty()
		? NULL
		: g_desktop_app_info_new_from_filename(file.c_str());
	return app != NULL ? app : g_desktop_app_info_new(desktopId.c_str());
}

status_t
launch_desktop_id(const std::string& desktopId, const ArgumentList& files,
	team_id* team)
{
	GDesktopAppInfo* app = desktop_app_for(desktopId);
	if (app == NULL)
		return B_LAUNCH_FAILED_APP_NOT_FOUND;
	status_t status = launch_desktop_app(G_APP_INFO(app), files, team);
	g_object_unref(app);
	return status;
}

// The desktop's default application for the type, given the files.
status_t
launch_desktop_default(const char* type, const ArgumentList& files,
	team_id* team)
{
	std::string desktopType = BPrivate::MimeDatabase::DesktopType(type);
	GAppInfo* app = g_app_info_get_default_for_type(desktopType.c_str(), FALSE);
	if (app == NULL)
		return B_LAUNCH_FAILED_NO_PREFERRED_APP;
	status_t status = launch_desktop_app(app, files, team);
	g_object_unref(app);
	return status;
}

// Starts the application with that signature for the documents, or hands
// them to it when it runs.
status_t
launch_signature(const char* signature, const BMessage* message,
	const ArgumentList& arguments, team_id* team)
{
	std::string desktopId;
	if (BPrivate::MimeDatabase::DesktopIdForSignature(signature, &desktopId)) {
		ArgumentList files = arguments;
		ArgumentList fromRefs = arguments_from_refs(message);
		files.insert(files.end(), fromRefs.begin(), fromRefs.end());
		return launch_desktop_id(desktopId, files, team);
	}

	app_info info;
	if (be_roster->GetAppInfo(signature, &info) != B_OK)
		return B_LAUNCH_FAILED_APP_NOT_FOUND;
	if (is_single_launch(info))
		return hand_to_running(info, message, arguments, team);
	BPath executable(&info.ref);
	if (executable.Path() == NULL)
		return B_LAUNCH_FAILED_APP_NOT_FOUND;
	ArgumentList all = arguments;
	ArgumentList fromRefs = arguments_from_refs(message);
	all.insert(all.end(), fromRefs.begin(), fromRefs.end());
	return spawn_detached(executable.Path(), all, team);
}

// The node's own preferred application, else its type's.
status_t
preferred_app_for(const std::string& path, std::string* type,
	std::string* signature)
{
	BNode node(path.c_str());
	BNodeInfo info(&node);
	char buffer[B_MIME_TYPE_LENGTH];
	if (info.GetType(buffer) == B_OK)
		*type = buffer;
	if (info.GetPreferredApp(buffer) == B_OK) {
		*signature = buffer;
		return B_OK;
	}
	if (type->empty())
		return B_LAUNCH_FAILED_NO_PREFERRED_APP;
	if (BMimeType(type->c_str()).GetPreferredApp(buffer) != B_OK)
		return B_LAUNCH_FAILED_NO_PREFERRED_APP;
	*signature = buffer;
	return B_OK;
}

status_t
launch_entry(const entry_ref* ref, const BMessage* message,
	const ArgumentList& arguments, team_id* team)
{
	std::string path;
	status_t status = path_for_ref(ref, &path);
	if (status != B_OK)
		return status;
	if (is_executable(path))
		return launch_executable(path, message, arguments, team);

	// A document: its application gets the entry itself.
	BMessage refs(B_REFS_RECEIVED);
	refs.AddRef("refs", ref);
	std::string type;
	std::string signature;
	status_t preferredStatus = preferred_app_for(path, &type, &signature);
	if (preferredStatus == B_OK) {
		preferredStatus = launch_signature(signature.c_str(), &refs, arguments,
			team);
		if (preferredStatus == B_OK || preferredStatus == B_ALREADY_RUNNING)
			return B_OK;
	}
	ArgumentList files = arguments;
	files.push_back(path);
	status = launch_desktop_default(type.empty() ? B_FILE_MIME_TYPE
												 : type.c_str(),
		files, team);
	// With no desktop default either, why the preferred one failed says more.
	if (status == B_LAUNCH_FAILED_NO_PREFERRED_APP)
		return preferredStatus;
	return status;
}

ArgumentList
to_arguments(int argc, const char* const* args)
{
	ArgumentList arguments;
	for (int i = 0; args != NULL && i < argc; i++) {
		if (args[i] != NULL)
			arguments.push_back(args[i]);
	}
	return arguments;
}

// A signature or a file type: a running or desktop application by that
// signature, else the application preferred for the type.
status_t
launch_type(const char* mimeType, const BMessage* message,
	const ArgumentList& arguments, team_id* team)
{
	if (!BMimeType::IsValid(mimeType))
		return B_BAD_VALUE;
	status_t status = launch_signature(mimeType, message, arguments, team);
	if (status != B_LAUNCH_FAILED_APP_NOT_FOUND)
		return status;

	char signature[B_MIME_TYPE_LENGTH];
	if (BMimeType(mimeType).GetPreferredApp(signature) != B_OK
		|| strcasecmp(signature, mimeType) == 0)
		return B_LAUNCH_FAILED_APP_NOT_FOUND;
	return launch_signature(signature, message, arguments, team);
}

status_t
find_app_for_signature(const char* signature, entry_ref* app)
{
	app_info info;
	if (be_roster->GetAppInfo(signature, &info) == B_OK) {
		*app = info.ref;
		return B_OK;
	}
	std::string desktopId;
	if (!BPrivate::MimeDatabase::DesktopIdForSignature(signature, &desktopId))
		return B_LAUNCH_FAILED_APP_NOT_FOUND;
	GDesktopAppInfo* desktopApp = desktop_app_for(desktopId);
	if (desktopApp == NULL)
		return B_LAUNCH_FAILED_APP_NOT_FOUND;
	const char* executable = g_app_info_get_executable(G_APP_INFO(desktopApp));
	char* found = executable != NULL ? g_find_program_in_path(executable)
									 : NULL;
	status_t status = found != NULL ? get_ref_for_path(found, app)
									: B_LAUNCH_FAILED_APP_NOT_FOUND;
	g_free(found);
	g_object_unref(desktopApp);
	return status;
}

} // namespace


status_t
BRoster::FindApp(const char* mimeType, entry_ref* app) const
{
	if (mimeType == NULL || app == NULL || !BMimeType::IsValid(mimeType))
		return B_BAD_VALUE;
	if (find_app_for_signature(mimeType, app) == B_OK)
		return B_OK;
	char signature[B_MIME_TYPE_LENGTH];
	if (BMimeType(mimeType).GetPreferredApp(signature) != B_OK)
		return B_LAUNCH_FAILED_NO_PREFERRED_APP;
	return find_app_for_signature(signature, app);
}


status_t
BRoster::FindApp(entry_ref* ref, entry_ref* app) const
{
	if (app == NULL)
		return B_BAD_VALUE;
	std::string path;
	status_t status = path_for_ref(ref, &path);
	if (status != B_OK)
		return status;
	if (is_executable(path))
		return get_ref_for_path(path.c_str(), app);
	std::string type;
	std::string signature;
	status = preferred_app_for(path, &type, &signature);
	if (status != B_OK)
		return status;
	return find_app_for_signature(signature.c_str(), app);
}


status_t
BRoster::Launch(const char* mimeType, BMessage* initialMessage,
	team_id* appTeam) const
{
	return launch_type(mimeType, initialMessage, ArgumentList(), appTeam);
}


status_t
BRoster::Launch(const char* mimeType, int argc, const char* const* args,
	team_id* appTeam) const
{
	return launch_type(mimeType, NULL, to_arguments(argc, args), appTeam);
}


status_t
BRoster::Launch(const entry_ref* ref, const BMessage* initialMessage,
	team_id* appTeam) const
{
	return launch_entry(ref, initialMessage, ArgumentList(), appTeam);
}


status_t
BRoster::Launch(const entry_ref* ref, int argc, const char* const* args,
	team_id* appTeam) const
{
	return launch_entry(ref, NULL, to_arguments(argc, args), appTeam);
}
