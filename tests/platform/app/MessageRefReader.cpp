// Reads a flattened message from a file and prints the path of its first
// "refs" entry, as another process that receives a drop would see it.
// Usage: message_ref_reader <file>
#include <Entry.h>
#include <Message.h>
#include <Path.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

int
main(int argc, char** argv)
{
	if (argc != 2)
		return 2;
	std::ifstream file(argv[1], std::ios::binary);
	std::stringstream content;
	content << file.rdbuf();
	std::string flat = content.str();

	BMessage message;
	if (message.Unflatten(flat.data(), flat.size()) != B_OK)
		return 3;
	entry_ref ref;
	if (message.FindRef("refs", &ref) != B_OK)
		return 4;
	BPath path(&ref);
	if (path.InitCheck() != B_OK)
		return 5;
	printf("%s\n", path.Path());
	return 0;
}
