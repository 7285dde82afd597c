/*
 * Detects environment changes by comparing environ with a snapshot of its pointers, and numbers
 * each change; EnvironmentMemo recomputes its text when that number moves.
 */
#include "storage/EnvironmentWatch.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "support/MutexLocker.h"

extern char** environ;

namespace BPrivate {

uint64
environment_generation()
{
	static Mutex sLock;
	static std::vector<char*> sSeen GUARDED_BY(sLock);
	static char** sArray GUARDED_BY(sLock) = NULL;
	// Starts at 1, so a memo's initial 0 cannot match and its first Get() computes.
	static uint64 sGeneration GUARDED_BY(sLock) = 1;

	MutexLocker lock(sLock);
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


std::string
environment_values(std::initializer_list<const char*> names)
{
	std::string values;
	for (const char* name : names) {
		const char* value = getenv(name);
		values += value != NULL ? value : "";
		values += '\n';
	}
	return values;
}


std::string
EnvironmentMemo::Get()
{
	MutexLocker lock(fLock);
	// Taken before fCompute runs: a change during the computation gets a later number and is
	// caught next time.
	uint64 generation = environment_generation();
	if (generation != fGeneration) {
		fValue = fCompute();
		fGeneration = generation;
	}
	return fValue;
}

} // namespace BPrivate
