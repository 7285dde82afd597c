#include "storage/EnvironmentWatch.h"

#include <cstring>
#include <mutex>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace BPrivate {

uint64
environment_generation()
{
	static std::mutex sLock;
	static std::vector<char*> sSeen;
	static char** sArray = NULL;
	static uint64 sGeneration = 1;

	std::lock_guard<std::mutex> lock(sLock);
	size_t count = 0;
	if (environ != NULL) {
		while (environ[count] != NULL)
			count++;
	}
	if (environ == sArray && count == sSeen.size()
		&& (count == 0
			|| memcmp(environ, sSeen.data(), count * sizeof(char*)) == 0))
		return sGeneration;
	sArray = environ;
	sSeen.assign(environ, environ + count);
	return ++sGeneration;
}

} // namespace BPrivate
