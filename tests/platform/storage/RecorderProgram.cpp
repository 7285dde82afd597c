// A plain program (no platform) standing in for anything Launch may start:
// it appends one line to $TUCKBOX_TEST_MARKER, "<arg>|<arg>|...|<stdout>|
// <session>|<pid>", in one write, so that a reader never sees half a line.

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

int
main(int argc, char** argv)
{
	const char* marker = getenv("TUCKBOX_TEST_MARKER");
	if (marker == NULL)
		return 1;
	std::string line;
	for (int i = 1; i < argc; i++)
		line += std::string(argv[i]) + "|";
	char out[4096];
	ssize_t length = readlink("/proc/self/fd/1", out, sizeof(out) - 1);
	line += std::string(out, length > 0 ? length : 0) + "|";
	line += std::to_string(getsid(0)) + "|" + std::to_string(getpid()) + "\n";
	int fd = open(marker, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
	if (fd < 0)
		return 1;
	bool written = write(fd, line.data(), line.size()) == (ssize_t)line.size();
	close(fd);
	return written ? 0 : 1;
}
