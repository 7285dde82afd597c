// Records this program's add-on images under a signature and writes an
// archive of a TestArchivable, flattened, to a file.
// Usage: archive_recorder <signature> <archive file> <text>
#include "TestAddOn.h"

#include "app/AddOnRegistry.h"

#include <cstdio>
#include <string>

int
main(int argc, char** argv)
{
	if (argc != 4)
		return 2;
	if (BPrivate::register_app_images(argv[1]) != B_OK)
		return 3;

	TestArchivable object(argv[3]);
	BMessage archive;
	if (object.Archive(&archive) != B_OK
		|| archive.AddString("add_on", argv[1]) != B_OK)
		return 4;
	std::string flat(archive.FlattenedSize(), '\0');
	if (archive.Flatten(&flat[0], flat.size()) != B_OK)
		return 5;
	FILE* file = fopen(argv[2], "wb");
	if (file == NULL || fwrite(flat.data(), 1, flat.size(), file) != flat.size()
		|| fclose(file) != 0)
		return 6;
	return 0;
}
