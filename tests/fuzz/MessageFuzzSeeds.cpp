// Writes a seed corpus for the message fuzzer: flattened messages that use
// every type, nesting and the delivery state.
// Usage: message_fuzz_seeds <folder>
#include <Entry.h>
#include <Message.h>
#include <Node.h>

#include "app/MessagePrivate.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Returns false on failure at any stage, so main can stop at once; a failed write can leave a
// partial file behind.
bool
write_seed(const std::string& path, const BMessage& message)
{
	std::string flat;
	if (BPrivate::MessagePrivate(&message).Flatten(&flat) != B_OK)
		return false;
	FILE* file = fopen(path.c_str(), "wb");
	if (file == NULL)
		return false;
	bool written = fwrite(flat.data(), 1, flat.size(), file) == flat.size();
	// The file is closed even after a short write, and fclose has to succeed too, because buffered
	// bytes may fail only when they are flushed.
	return fclose(file) == 0 && written;
}

} // namespace


int
main(int argc, char** argv)
{
	if (argc != 2)
		return 2;
	std::vector<BMessage> seeds;

	seeds.emplace_back(B_QUIT_REQUESTED);

	BMessage scalars('SCAL');
	scalars.AddBool("bool", true);
	scalars.AddInt8("int8", -1);
	scalars.AddUInt8("uint8", 1);
	scalars.AddInt16("int16", -2);
	scalars.AddUInt16("uint16", 2);
	scalars.AddInt32("int32", -3);
	scalars.AddInt32("int32", 3);
	scalars.AddUInt32("uint32", 3);
	scalars.AddInt64("int64", -4);
	scalars.AddUInt64("uint64", 4);
	scalars.AddFloat("float", 1.5f);
	scalars.AddDouble("double", 2.5);
	scalars.AddPoint("point", BPoint(1, 2));
	scalars.AddRect("rect", BRect(1, 2, 3, 4));
	scalars.AddColor("color", make_color(1, 2, 3, 4));
	scalars.AddPointer("pointer", &seeds);
	seeds.push_back(scalars);

	BMessage refs(B_SIMPLE_DATA);
	entry_ref ref(2049, 1234, "file.txt");
	refs.AddRef("refs", &ref);
	entry_ref unnamed;
	refs.AddRef("refs", &unnamed);
	node_ref node(2049, 99);
	refs.AddNodeRef("node", &node);
	BMessenger messenger;
	messenger.SetTo(1, 2, 3);
	refs.AddMessenger("messenger", messenger);
	refs.AddString("be:types", "text/plain");
	refs.AddString("be:types", "");
	// The length is given because the data begins with a zero byte; false marks the values as
	// variable in size.
	refs.AddData("raw", B_RAW_TYPE, "\x00\x01\x02", 3, false);
	refs.AddData("fixed", 'FIXD', "ab", 2, true);
	refs.AddData("fixed", 'FIXD', "cd", 2, true);
	// delivery works on refs itself, so its setters must run before refs is copied into seeds and
	// nested.
	BPrivate::MessagePrivate delivery(&refs);
	delivery.SetTargetToken(7);
	delivery.SetReplyTo(messenger);
	delivery.SetDropped(true, BPoint(5, 6), BPoint(1, 1));
	seeds.push_back(refs);

	BMessage nested('NEST');
	// Gives the last seed two levels: outer holds nested, which holds refs with its delivery
	// state.
	nested.AddMessage("inner", &refs);
	BMessage outer('OUTR');
	outer.AddMessage("nested", &nested);
	outer.AddMessage("nested", &scalars);
	seeds.push_back(outer);

	for (size_t i = 0; i < seeds.size(); i++) {
		std::string path = std::string(argv[1]) + "/seed-" + std::to_string(i);
		// With four seeds the names run from seed-0 to seed-3; the folder must already exist,
		// since fopen creates none.
		if (!write_seed(path, seeds[i]))
			return 1;
	}
	return 0;
}
