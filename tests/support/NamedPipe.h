#ifndef _NAMED_PIPE_H
#define _NAMED_PIPE_H

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>

// Runs opener, which opens the named pipe at path that nothing writes to,
// on a thread of its own. True, with opener's result in *result, when it
// came back within 20 s; false when it waited for a writer (it is given one
// then, so that its thread ends).
template <typename T, typename Opener>
bool
ends_without_a_writer(const std::string& path, Opener opener, T* result)
{
	std::future<T> answer = std::async(std::launch::async, opener);
	if (answer.wait_for(std::chrono::seconds(20))
		!= std::future_status::ready) {
		int writer = open(path.c_str(), O_WRONLY | O_NONBLOCK);
		if (writer >= 0)
			close(writer);
		return false;
	}
	*result = answer.get();
	return true;
}

#endif
