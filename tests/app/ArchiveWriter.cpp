// Usage: app_archive_writer <folder> <file>
// Writes the flattened replicant archive of a folder view for <folder>.

#include "ReplicantView.h"

#include <Message.h>

#include <cstdio>
#include <vector>

int
main(int argc, char** argv)
{
	if (argc != 3)
		return 2;
	ReplicantView view(BRect(0, 0, 10, 10), argv[1]);
	BMessage archive;
	if (view.Archive(&archive, true) != B_OK)
		return 1;
	std::vector<char> bytes(archive.FlattenedSize());
	if (archive.Flatten(bytes.data(), bytes.size()) != B_OK)
		return 1;
	FILE* file = fopen(argv[2], "wb");
	if (file == NULL)
		return 1;
	bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
	return fclose(file) == 0 && written ? 0 : 1;
}
