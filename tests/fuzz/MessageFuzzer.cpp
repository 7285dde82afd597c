// libFuzzer target for BMessage::Unflatten: whatever the bytes, reading
// them must fail cleanly or give a message that can be used in every way
// and that flattens back to the very same bytes.
#include <Entry.h>
#include <Message.h>
#include <Node.h>

#include "app/MessagePrivate.h"
#include "storage/RefPaths.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// The folder registry and the reply transport are not under test here; a
// fuzzer must not open the paths it invents nor send anything.
namespace BPrivate {
status_t
get_ref_directory_path(dev_t, ino_t, BString*)
{
	return B_ENTRY_NOT_FOUND;
}

status_t
register_ref_directory(dev_t, ino_t, const char*)
{
	return B_ENTRY_NOT_FOUND;
}
}

status_t
BMessage::SendReply(uint32, BHandler*)
{
	return B_OK;
}


namespace {

void
use(const BMessage& message, int depth)
{
	status_t status = BPrivate::for_each_message_value(message,
		[&](const char* name, type_code type, int32 j, int32, const void*,
			ssize_t size) {
			entry_ref ref;
			BMessage nested;
			const char* text;
			switch (type) {
				case B_REF_TYPE:
					if (message.FindRef(name, j, &ref) != B_OK)
						abort();
					break;
				case B_STRING_TYPE:
					if (message.FindString(name, j, &text) != B_OK
						|| strlen(text) >= (size_t)size)
						abort();
					break;
				case B_MESSAGE_TYPE:
					if (message.FindMessage(name, j, &nested) != B_OK)
						abort();
					if (depth < 3)
						use(nested, depth + 1);
					break;
			}
		});
	if (status != B_OK)
		abort();
}

} // namespace


extern "C" int
LLVMFuzzerInitialize(int*, char***)
{
	// PrintToStream runs on every input; its text is of no interest.
	if (freopen("/dev/null", "w", stdout) == NULL)
		abort();
	return 0;
}


extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	BMessage message;
	if (message.Unflatten((const char*)data, size) != B_OK) {
		if (!message.IsEmpty() || message.what != 0)
			abort();
		return 0;
	}
	use(message, 0);
	message.PrintToStream();

	ssize_t flatSize = message.FlattenedSize();
	if (flatSize <= 0 || (size_t)flatSize > size)
		abort();
	std::string flat(flatSize, '\0');
	if (message.Flatten(&flat[0], flatSize) != B_OK
		|| memcmp(flat.data(), data, flatSize) != 0)
		abort();

	BMessage copy(message);
	if (!copy.HasSameData(message, false, true))
		abort();
	return 0;
}
