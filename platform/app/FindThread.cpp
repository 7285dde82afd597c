#include <OS.h>

#include "app/PortRegistry.h"
#include "support/FolderStream.h"

#include <cstdlib>
#include <fstream>
#include <string>

#include <dirent.h>
#include <unistd.h>

// Here rather than in support/ beside the other OS calls: a name is looked
// up in the loopers' thread table first.

// The calling thread for NULL; otherwise a thread of this process with
// that name: a looper's full name first, then the system's (shortened)
// thread names.
thread_id
find_thread(const char* name)
{
	if (name == NULL)
		return (thread_id)gettid();
	std::shared_ptr<BPrivate::LooperCore> looper
		= BPrivate::PortRegistry::Default().FindLooperByName(name);
	if (looper != NULL)
		return looper->thread;
	BPrivate::FolderStream tasks(opendir("/proc/self/task"));
	if (tasks == NULL)
		return B_NAME_NOT_FOUND;
	thread_id found = B_NAME_NOT_FOUND;
	while (dirent* entry = readdir(tasks.get())) {
		if (entry->d_name[0] == '.')
			continue;
		std::string path = std::string("/proc/self/task/") + entry->d_name
			+ "/comm";
		std::ifstream comm(path);
		std::string threadName;
		if (comm && std::getline(comm, threadName)
			&& threadName == std::string(name).substr(0, 15)) {
			found = (thread_id)atoi(entry->d_name);
			break;
		}
	}
	return found;
}
