// Reading and writing the flattened form (support/MessageFormat.h).
#include "MessageData.h"

#include <Entry.h>
#include <StorageDefs.h>

#include "storage/RefPaths.h"
#include "support/MessageFormat.h"

#include <cstring>
#include <string_view>
#include <unordered_set>

using namespace BPrivate::MessageFormat;

namespace BPrivate {

namespace {

// A cursor over untrusted bytes: every read checks what is left first.
class Reader {
public:
	// Borrows the buffer without copying it, so it must outlive the reader and the pointers from
	// Bytes(). fPos never passes fSize, which keeps Left() from wrapping below zero.
	Reader(const char* data, size_t size) :
		fData(data),
		fSize(size),
		fPos(0)
	{
	}

	size_t Left() const { return fSize - fPos; }
	size_t Position() const { return fPos; }

	template <typename T>
	bool Read(T* value)
	{
		if (Left() < sizeof(T))
			return false;
		// Copied rather than cast because values are packed: in an encoded ref the name length
		// sits at offset 17, which is not aligned for a uint32.
		memcpy(value, fData + fPos, sizeof(T));
		fPos += sizeof(T);
		return true;
	}

	bool Bytes(size_t count, const char** bytes)
	{
		// The count is compared with what is left, not added to fPos, so a huge count cannot wrap
		// around and pass. On failure the position stays where it was.
		if (Left() < count)
			return false;
		*bytes = fData + fPos;
		fPos += count;
		return true;
	}

private:
	const char* fData;
	size_t fSize;
	size_t fPos;
};

template <typename T>
void
put(std::string* out, T value)
{
	out->append((const char*)&value, sizeof(T));
}

void
put_length(std::string* out, size_t length)
{
	put<uint32>(out, (uint32)length);
}

bool
has_byte(const char* data, size_t size, char byte)
{
	return memchr(data, byte, size) != NULL;
}

// The parts of an encoded ref, pointing into its bytes.
struct RefParts {
	int64 device;
	int64 directory;
	uint8 hasName;
	uint32 nameLength;
	const char* name;
	uint32 pathLength;
	const char* path;
};

// Splits an encoded ref into its parts; false when the bytes do not hold
// exactly that layout.
bool
split_ref(const char* data, size_t size, RefParts* parts)
{
	Reader reader(data, size);
	return reader.Read(&parts->device) && reader.Read(&parts->directory)
		&& reader.Read(&parts->hasName) && reader.Read(&parts->nameLength)
		&& reader.Bytes(parts->nameLength, &parts->name)
		&& reader.Read(&parts->pathLength)
		&& reader.Bytes(parts->pathLength, &parts->path) && reader.Left() == 0;
}

// Checks the contents on top of the layout. Flag 1 with length 0 passes and means an empty name,
// which differs from flag 0, no name at all; flag 0 with a length above 0 is refused.
status_t
validate_ref(const char* data, size_t size)
{
	RefParts ref;
	if (!split_ref(data, size, &ref) || ref.hasName > 1
		|| (!ref.hasName && ref.nameLength != 0))
		return B_BAD_DATA;
	// A leaf name that holds a separator would let a ref from elsewhere name
	// an entry outside its folder.
	if (ref.nameLength >= B_FILE_NAME_LENGTH
		|| has_byte(ref.name, ref.nameLength, '\0')
		|| has_byte(ref.name, ref.nameLength, '/'))
		return B_BAD_DATA;
	// The path may be empty, but otherwise it must be absolute. The length test comes first
	// because an empty path has no path[0].
	if (ref.pathLength > 0
		&& (ref.path[0] != '/' || has_byte(ref.path, ref.pathLength, '\0')))
		return B_BAD_DATA;
	return B_OK;
}

// Replaces the path in an encoded ref with the folder's current path, if
// the registry knows it; otherwise keeps what the value carries.
std::string
ref_with_current_path(const std::string& value)
{
	entry_ref ref;
	std::string carried;
	if (!decode_ref(value, &ref, &carried))
		return value;
	BString path;
	if (get_ref_directory_path(ref.device, ref.directory, &path) != B_OK)
		return value;
	return encode_ref(ref, path.String());
}

void
register_ref_path(const std::string& value)
{
	entry_ref ref;
	std::string path;
	if (decode_ref(value, &ref, &path) && !path.empty())
		register_ref_directory(ref.device, ref.directory, path.c_str());
}

} // namespace


// Returns 0 for types whose size varies or is not known here, and callers then skip the exact size
// check. The sizes are those of the flattened form, such as 12 for a messenger's three int32
// words.
size_t
fixed_type_size(type_code type)
{
	switch (type) {
		case B_BOOL_TYPE:
		case B_INT8_TYPE:
		case B_UINT8_TYPE:
			return 1;
		case B_INT16_TYPE:
		case B_UINT16_TYPE:
			return 2;
		case B_INT32_TYPE:
		case B_UINT32_TYPE:
		case B_FLOAT_TYPE:
		case B_RGB_COLOR_TYPE:
			return 4;
		case B_INT64_TYPE:
		case B_UINT64_TYPE:
		case B_DOUBLE_TYPE:
		case B_POINT_TYPE:
		case B_POINTER_TYPE:
			return 8;
		case B_MESSENGER_TYPE:
			return 12;
		case B_RECT_TYPE:
		case B_NODE_REF_TYPE:
			return 16;
		default:
			return 0;
	}
}


status_t
validate_message_value(type_code type, const char* data, size_t size,
	int32 depth)
{
	if (type == B_ANY_TYPE)
		return B_BAD_TYPE;
	size_t fixedSize = fixed_type_size(type);
	if (fixedSize != 0) {
		if (size != fixedSize)
			return B_BAD_DATA;
		if (type == B_BOOL_TYPE && (uint8)data[0] > 1)
			return B_BAD_DATA;
		return B_OK;
	}
	switch (type) {
		case B_STRING_TYPE:
			// The size test guards data[size - 1]. An empty string is one zero byte, not zero
			// bytes.
			return size > 0 && data[size - 1] == '\0' ? B_OK : B_BAD_DATA;
		case B_REF_TYPE:
			return validate_ref(data, size);
		case B_MESSAGE_TYPE: {
			// Recurses without a MessageData, so the nested message is checked but not built. Each
			// level adds 1 to depth, and the limit kMaxMessageDepth bounds the recursion. The
			// nested message must fill the value exactly.
			size_t used;
			status_t status = read_flattened_message(data, size, depth + 1,
				NULL, NULL, &used);
			if (status != B_OK)
				return status;
			return used == size ? B_OK : B_BAD_DATA;
		}
		default:
			return B_OK;
	}
}


// Layout: device (8 bytes), directory (8), name flag (1), name length (4), name, path length (4),
// path, with no terminators. The name "a.txt" with the path "/tmp" takes 8 + 8 + 1 + 4 + 5 + 4 + 4
// = 34 bytes. A NULL path is stored like an empty one; a NULL name is not, thanks to the flag.
std::string
encode_ref(const entry_ref& ref, const char* path)
{
	std::string out;
	put<int64>(&out, ref.device);
	put<int64>(&out, ref.directory);
	put<uint8>(&out, ref.name != NULL ? 1 : 0);
	size_t nameLength = ref.name != NULL ? strlen(ref.name) : 0;
	put_length(&out, nameLength);
	out.append(ref.name != NULL ? ref.name : "", nameLength);
	size_t pathLength = path != NULL ? strlen(path) : 0;
	put_length(&out, pathLength);
	out.append(path != NULL ? path : "", pathLength);
	return out;
}


// Checks the layout only, not the further rules of validate_ref(). When it returns false, ref and
// path are untouched.
bool
decode_ref(const std::string& value, entry_ref* ref, std::string* path)
{
	RefParts parts;
	if (!split_ref(value.data(), value.size(), &parts))
		return false;
	ref->device = (dev_t)parts.device;
	ref->directory = (ino_t)parts.directory;
	if (parts.hasName)
		ref->set_name(std::string(parts.name, parts.nameLength).c_str());
	else
		ref->set_name(NULL);
	if (path != NULL)
		path->assign(parts.path, parts.pathLength);
	return true;
}


namespace {

// Reads one field and, when data is given, appends it there.
status_t
read_field(Reader& reader, int32 depth, MessageData* data,
	std::unordered_set<std::string_view>& names)
{
	type_code type;
	uint8 flags, reserved;
	uint16 nameLength;
	uint32 count;
	const char* name;
	if (!reader.Read(&type) || !reader.Read(&flags) || !reader.Read(&reserved)
		|| !reader.Read(&nameLength) || !reader.Read(&count)
		|| !reader.Bytes(nameLength, &name))
		return B_BAD_DATA;
	if ((flags & ~kKnownFieldFlags) != 0 || reserved != 0 || type == B_ANY_TYPE
		|| has_byte(name, nameLength, '\0'))
		return B_BAD_DATA;
	// Every value takes at least its length word: a count beyond that
	// cannot be real, so it never drives an allocation.
	if (count == 0 || count > reader.Left() / sizeof(uint32))
		return B_BAD_DATA;

	// A type with a known size must carry the flag. Other types may carry it too, and the loop
	// below then holds each value to the size of the first: 5 bytes followed by 7 is refused.
	bool fixedSize = (flags & kFieldFixedSize) != 0;
	if (fixed_type_size(type) != 0 && !fixedSize)
		return B_BAD_DATA;

	// Checked also when only validating: a nested message is read for
	// real later and must not fail then.
	if (!names.insert(std::string_view(name, nameLength)).second)
		return B_BAD_DATA;

	MessageData::Field* field = NULL;
	if (data != NULL) {
		std::string fieldName(name, nameLength);
		field = &data->Append(fieldName.c_str(), type, fixedSize);
		field->values.reserve(count);
	}

	uint32 firstSize = 0;
	for (uint32 i = 0; i < count; i++) {
		uint32 size;
		const char* bytes;
		if (!reader.Read(&size) || !reader.Bytes(size, &bytes))
			return B_BAD_DATA;
		if (i == 0)
			firstSize = size;
		else if (fixedSize && size != firstSize)
			return B_BAD_DATA;
		status_t status = validate_message_value(type, bytes, size, depth);
		if (status != B_OK)
			return status;
		// Reached only once the value has passed validation, and only when storing: merely
		// checking a nested message registers no paths.
		if (field != NULL) {
			field->values.emplace_back(bytes, size);
			if (type == B_REF_TYPE)
				register_ref_path(field->values.back());
		}
	}
	return B_OK;
}

} // namespace


// Reads the header, then its fields; with data NULL it only validates. Bytes after the announced
// total are allowed, and the caller learns from used where the message ends. Both what and used
// are set only on success.
status_t
read_flattened_message(const char* buffer, size_t size, int32 depth,
	MessageData* data, uint32* what, size_t* used)
{
	if (buffer == NULL || depth >= kMaxMessageDepth)
		return B_BAD_DATA;
	size_t total;
	status_t status = announced_size(buffer, size, &total);
	if (status != B_OK)
		return B_BAD_DATA;
	if (total > size)
		return B_BAD_DATA;

	Reader reader(buffer, total);
	const char* skipped;
	uint16 reserved;
	uint32 totalWord, whatValue, flags, fieldCount;
	int32 target, team, port, token;
	float dropX, dropY, offsetX, offsetY;
	// Steps over magic, version and byte order. The result can go unchecked: with fewer than 6
	// bytes the position stays at 0 and the reads below run out and fail.
	reader.Bytes(6, &skipped);
	if (!reader.Read(&reserved) || !reader.Read(&totalWord)
		|| !reader.Read(&whatValue) || !reader.Read(&flags)
		|| !reader.Read(&target) || !reader.Read(&team) || !reader.Read(&port)
		|| !reader.Read(&token) || !reader.Read(&dropX) || !reader.Read(&dropY)
		|| !reader.Read(&offsetX) || !reader.Read(&offsetY)
		|| !reader.Read(&fieldCount))
		return B_BAD_DATA;
	if (reserved != 0 || (flags & ~kKnownFlags) != 0)
		return B_BAD_DATA;
	// The drag id follows the field count only when its flag is set. An id of 0 means no drag, so
	// it contradicts the flag and is refused. The flag is then dropped: in memory dragId alone
	// tells, and write_flattened_message() derives the flag from it again.
	uint64 dragId = 0;
	if ((flags & kFlagDragId) != 0 && (!reader.Read(&dragId) || dragId == 0))
		return B_BAD_DATA;
	flags &= ~kFlagDragId;
	if (fieldCount > reader.Left() / kFieldHeaderSize)
		return B_BAD_DATA;

	// A refused header leaves data as it was. From here on it is overwritten, and a failure in a
	// later field leaves it partly filled.
	if (data != NULL) {
		data->Clear();
		data->flags = flags;
		data->targetToken = target;
		data->replyTo.SetTo(team, port, token);
		data->dropPoint = BPoint(dropX, dropY);
		data->dropOffset = BPoint(offsetX, offsetY);
		data->dragId = dragId;
		data->previous.reset();
	}
	// The views point into buffer, so no name is copied. The set covers this message's fields; a
	// nested message gets its own.
	std::unordered_set<std::string_view> names;
	for (uint32 i = 0; i < fieldCount; i++) {
		status = read_field(reader, depth, data, names);
		if (status != B_OK)
			return status;
	}
	if (reader.Left() != 0)
		return B_BAD_DATA;
	if (what != NULL)
		*what = whatValue;
	if (used != NULL)
		*used = total;
	return B_OK;
}


// The order and types of the puts must mirror the reads in read_flattened_message().
status_t
write_flattened_message(const MessageData& data, uint32 what, std::string* out)
{
	out->clear();
	out->append(kMagic, 4);
	put<uint8>(out, kVersion);
	put<uint8>(out, kByteOrder);
	put<uint16>(out, 0);
	put<uint32>(out, 0); // the total, filled in at the end
	put<uint32>(out, what);
	uint32 flags = data.flags & kKnownFlags & ~kFlagDragId;
	if (data.dragId != 0)
		flags |= kFlagDragId;
	put<uint32>(out, flags);
	put<int32>(out, data.targetToken);
	put<int32>(out, data.replyTo.Team());
	put<int32>(out, data.replyTo.Port());
	put<int32>(out, data.replyTo.HandlerToken());
	put<float>(out, data.dropPoint.x);
	put<float>(out, data.dropPoint.y);
	put<float>(out, data.dropOffset.x);
	put<float>(out, data.dropOffset.y);
	put_length(out, data.fields.size());
	if (data.dragId != 0)
		put<uint64>(out, data.dragId);

	for (const MessageData::Field& field : data.fields) {
		put<uint32>(out, field.type);
		put<uint8>(out, field.fixedSize ? kFieldFixedSize : 0);
		put<uint8>(out, 0);
		put<uint16>(out, (uint16)field.name.size());
		put_length(out, field.values.size());
		out->append(field.name);
		for (const std::string& value : field.values) {
			// The path is refreshed while writing, so the length has to come from the new bytes
			// and not from the stored value.
			if (field.type == B_REF_TYPE) {
				std::string current = ref_with_current_path(value);
				put_length(out, current.size());
				out->append(current);
			} else {
				put_length(out, value.size());
				out->append(value);
			}
		}
		// Tested after each field, so building stops soon after the limit is passed. out then
		// holds an incomplete message whose total is still 0.
		if (out->size() > kMaxFlattenedSize)
			return B_NO_MEMORY;
	}
	uint32 total = (uint32)out->size();
	// The total sits at offset 8, after 4 bytes of magic, 1 of version, 1 of byte order and 2
	// reserved.
	memcpy(&(*out)[8], &total, 4);
	return B_OK;
}

} // namespace BPrivate
