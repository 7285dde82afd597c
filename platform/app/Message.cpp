/*
 * Implements a message as a what code plus named, typed fields whose values are kept as byte
 * strings in their flattened layout. The typed methods are thin shells: they encode or decode a
 * value and leave lookup, type checks and storage to _AddValue, _FindValue and _ReplaceValue.
 * MessageData holds the fields in order together with a name index, and whatever moves or renames
 * a field must bring that index up to date. Pointers handed out by the finds lead into this
 * storage and hold only until the field or the field list changes. Unflatten also notes whether a
 * waiting sender is owed an answer; destroying, assigning or unflattening again settles that debt
 * first.
 */
#include <Message.h>

#include <Entry.h>
#include <Node.h>

#include "DragRecords.h"
#include "MessageData.h"
#include "MessagePrivate.h"
#include "support/MessageFormat.h"

#include <cstring>

using BPrivate::MessageData;
using namespace BPrivate::MessageFormat;

// #pragma mark - MessageData

namespace BPrivate {

// The result points into the fields vector, so appending or erasing a field can leave it dangling.
// Use it at once rather than keeping it across a change.
MessageData::Field*
MessageData::Find(const char* name)
{
	auto found = index.find(name);
	return found != index.end() ? &fields[found->second] : NULL;
}


const MessageData::Field*
MessageData::Find(const char* name) const
{
	auto found = index.find(name);
	return found != index.end() ? &fields[found->second] : NULL;
}


// On success *field is set and, if asked for, *type. A missing name leaves *field NULL and *type
// untouched; a NULL name leaves both untouched.
status_t
MessageData::Lookup(const char* name, const Field** field,
	type_code* type) const
{
	if (name == NULL)
		return B_BAD_VALUE;
	*field = Find(name);
	if (*field == NULL)
		return B_NAME_NOT_FOUND;
	if (type != NULL)
		*type = (*field)->type;
	return B_OK;
}


// Does not check for duplicates: the caller must have seen Find fail, or the index would forget
// the older field of that name. The new field has no values yet, and the caller has to add the
// first one straight away, since other code reads values[0].
MessageData::Field&
MessageData::Append(const char* name, type_code type, bool fixedSize)
{
	fields.push_back(Field{name, type, fixedSize, {}});
	index[fields.back().name] = fields.size() - 1;
	return fields.back();
}


void
MessageData::Erase(size_t position)
{
	// Erasing shifts every later field down by one. With fields a, b, c, erasing position 0 moves
	// b from 1 to 0 and c from 2 to 1, so their index entries would point one too far without the
	// rebuild.
	fields.erase(fields.begin() + position);
	Reindex();
}


void
MessageData::Clear()
{
	fields.clear();
	index.clear();
}


void
MessageData::Reindex()
{
	index.clear();
	for (size_t i = 0; i < fields.size(); i++)
		index[fields[i].name] = i;
}

} // namespace BPrivate


// #pragma mark - helpers

namespace {

// A value's bytes in the flattened layout, and back. Fixed-size types are
// stored as they lie in memory; bool as one byte, a pointer as 64 bits, a
// messenger as its three numbers.
template <typename T>
std::string
encode_value(const T& value)
{
	return BPrivate::value_bytes(value);
}


// Goes through uint8 so that the stored value is exactly one byte, 0 or 1, whatever size bool has
// on the platform.
std::string
encode_value(bool value)
{
	return encode_value<uint8>(value ? 1 : 0);
}


// Widened to 64 bits so the value has the same size in 32-bit and 64-bit processes. Only the
// address is stored, not what it points to, and nothing here keeps the target alive.
std::string
encode_value(const void* pointer)
{
	return encode_value<uint64>((uint64)(uintptr_t)pointer);
}


std::string
encode_value(const BMessenger& messenger)
{
	// Team, port and token, four bytes each, twelve in all. The decode_value for messengers reads
	// them back in the same order, so the two must change together.
	int32 words[3] = {messenger.Team(), messenger.Port(),
		messenger.HandlerToken()};
	return std::string((const char*)words, sizeof(words));
}


std::string
encode_value(const node_ref& ref)
{
	// Both numbers are widened to 64 bits, which makes the value 16 bytes regardless of the widths
	// of dev_t and ino_t.
	int64 words[2] = {(int64)ref.device, (int64)ref.node};
	return std::string((const char*)words, sizeof(words));
}


template <typename T>
void
decode_value(const std::string& bytes, T* value)
{
	*value = BPrivate::value_from_bytes<T>(bytes);
}


void
decode_value(const std::string& bytes, bool* value)
{
	*value = bytes[0] != 0;
}


void
decode_value(const std::string& bytes, void** pointer)
{
	*pointer = (void*)(uintptr_t)BPrivate::value_from_bytes<uint64>(bytes);
}


void
decode_value(const std::string& bytes, BMessenger* messenger)
{
	// Copied out with memcpy because the string's bytes carry no promise of int32 alignment. The
	// value must hold at least twelve bytes; no length is checked here.
	int32 words[3];
	memcpy(words, bytes.data(), sizeof(words));
	messenger->SetTo(words[0], words[1], words[2]);
}


void
decode_value(const std::string& bytes, node_ref* ref)
{
	int64 words[2];
	memcpy(words, bytes.data(), sizeof(words));
	*ref = node_ref((dev_t)words[0], (ino_t)words[1]);
}


// Hands out the stored bytes themselves, without a copy. This works as a C string because
// encode_value_at stores the terminating NUL with the text.
void
decode_value(const std::string& bytes, const char** string)
{
	*string = bytes.data();
}


// A Find's lookup status, else B_BAD_VALUE when there is nowhere to put
// the value.
status_t
with_output(status_t status, const void* output)
{
	// A failed lookup takes precedence over a missing output: asking for an unknown name with a
	// NULL output gives B_NAME_NOT_FOUND, not B_BAD_VALUE.
	if (status != B_OK)
		return status;
	return output != NULL ? B_OK : B_BAD_VALUE;
}


// The end of most Finds: the found value's bytes made into what the caller
// asked for.
template <typename T>
status_t
found_value(status_t status, const std::string* bytes, T* value)
{
	// bytes is still NULL when the lookup failed, so it may be dereferenced only after this status
	// is B_OK. The caller's value stays untouched on every error.
	status = with_output(status, value);
	if (status == B_OK)
		decode_value(*bytes, value);
	return status;
}


// The value of a string, a ref or a node_ref given by address; NULL is
// refused.
std::string
encode_value_at(const char* string)
{
	// The terminating NUL is part of the value: "abc" is stored as four bytes and the empty string
	// as one.
	return std::string(string, strlen(string) + 1);
}


std::string
encode_value_at(const entry_ref* ref)
{
	// Stored without a path; write_flattened_message supplies the folder's current path when the
	// message is flattened.
	return BPrivate::encode_ref(*ref, NULL);
}


std::string
encode_value_at(const node_ref* ref)
{
	return encode_value(*ref);
}

} // namespace


// #pragma mark - life cycle

BMessage::BMessage() :
	what(0),
	fData(new Data)
{
}


BMessage::BMessage(uint32 what) :
	what(what),
	fData(new Data)
{
}


// The deep copy takes the delivery flags and return address along, so IsSourceWaiting gives the
// same answer for the copy. Only the duty to answer automatically is dropped; otherwise the sender
// could get a B_NO_REPLY from each copy that goes away.
BMessage::BMessage(const BMessage& other) :
	what(other.what),
	fData(new Data(*other.fData))
{
	fData->replyOwed = false;
}


BMessage::~BMessage()
{
	// Has to happen in the destructor's body, while fData with its flags and return address still
	// exists.
	_SettleReply();
}


BMessage&
BMessage::operator=(const BMessage& other)
{
	// Without this check, assigning a message to itself would send B_NO_REPLY to a sender that
	// could still have been answered properly.
	if (this == &other)
		return *this;
	// Must come before the data is overwritten: the debt belongs to the old contents, and
	// afterwards the flags and return address would be those of other.
	_SettleReply();
	*fData = *other.fData;
	fData->replyOwed = false;
	what = other.what;
	return *this;
}


// A delivered message whose sender waits gets B_NO_REPLY when it goes away
// unanswered, so that the sender does not wait for ever.
void
BMessage::_SettleReply()
{
	if (fData == NULL || !fData->replyOwed)
		return;
	// Cleared before sending, so that the debt is settled at most once even if this method is
	// entered again for the same object.
	fData->replyOwed = false;
	if (IsSourceWaiting() && (fData->flags & kFlagReplyDone) == 0)
		SendReply(B_NO_REPLY);
}


// #pragma mark - inspecting fields

status_t
BMessage::GetInfo(type_code typeRequested, int32 index, char** nameFound,
	type_code* typeFound, int32* countFound) const
{
	if (index < 0)
		return B_BAD_INDEX;
	// Counts only the fields of the requested type. Given fields int32, string, int32 and a
	// request for int32 at index 1, the first match raises seen to 1, the string is passed over,
	// and the third field matches with seen equal to index.
	int32 seen = 0;
	for (const Data::Field& field : fData->fields) {
		if (typeRequested != B_ANY_TYPE && field.type != typeRequested)
			continue;
		if (seen++ != index)
			continue;
		// The name is the field's own storage despite the non-const pointer. The caller must
		// neither write to it nor free it, and renaming or removing fields can invalidate it.
		if (nameFound != NULL)
			*nameFound = const_cast<char*>(field.name.c_str());
		if (typeFound != NULL)
			*typeFound = field.type;
		if (countFound != NULL)
			*countFound = (int32)field.values.size();
		return B_OK;
	}
	// B_BAD_TYPE means that no field matched at all, which includes B_ANY_TYPE on an empty
	// message. B_BAD_INDEX means that there were matches, but no more than index of them.
	return seen == 0 ? B_BAD_TYPE : B_BAD_INDEX;
}


status_t
BMessage::GetInfo(const char* name, type_code* typeFound,
	int32* countFound) const
{
	const Data::Field* field;
	status_t status = fData->Lookup(name, &field, typeFound);
	if (status == B_OK && countFound != NULL)
		*countFound = (int32)field->values.size();
	return status;
}


status_t
BMessage::GetInfo(const char* name, type_code* typeFound, bool* fixedSize) const
{
	const Data::Field* field;
	status_t status = fData->Lookup(name, &field, typeFound);
	if (status == B_OK && fixedSize != NULL)
		*fixedSize = field->fixedSize;
	return status;
}


// Counts fields, not values: one int32 field holding five values counts as one.
int32
BMessage::CountNames(type_code type) const
{
	if (type == B_ANY_TYPE)
		return (int32)fData->fields.size();
	int32 count = 0;
	for (const Data::Field& field : fData->fields) {
		if (field.type == type)
			count++;
	}
	return count;
}


bool
BMessage::IsEmpty() const
{
	return fData->fields.empty();
}


// System codes are '_' followed by upper-case letters, as in '_QRQ'.
bool
BMessage::IsSystem() const
{
	if ((what >> 24) != '_')
		return false;
	// Walks the three lower bytes from high to low. For '_QRQ' the shifts 16, 8 and 0 give 'Q',
	// 'R' and 'Q'; a digit or a lower-case letter in any of these places makes the code an
	// ordinary one.
	for (int shift = 16; shift >= 0; shift -= 8) {
		char c = (char)((what >> shift) & 0xff);
		if (c < 'A' || c > 'Z')
			return false;
	}
	return true;
}


bool
BMessage::IsReply() const
{
	return (fData->flags & kFlagIsReply) != 0;
}


const BMessage*
BMessage::Previous() const
{
	// Only what the process itself keeps counts, never what the message
	// claims: the drag is looked up by its id among this process's own.
	if (!IsReply() || fData->dragId == 0)
		return NULL;
	// The record is cached although the method is const. Holding the shared pointer keeps the
	// returned message alive as long as this one keeps its data; a lookup that finds nothing is
	// tried again on the next call.
	if (!fData->previous)
		fData->previous = BPrivate::DragRecords::Find(fData->dragId);
	return fData->previous.get();
}


status_t
BMessage::Rename(const char* oldName, const char* newName)
{
	if (oldName == NULL || newName == NULL || strlen(newName) > UINT16_MAX)
		return B_BAD_VALUE;
	Data::Field* field = fData->Find(oldName);
	if (field == NULL)
		return B_NAME_NOT_FOUND;
	// Renaming to the same name succeeds without a change. This has to be tested before the search
	// for newName, which would find the field itself and report B_NAME_IN_USE.
	if (strcmp(oldName, newName) == 0)
		return B_OK;
	if (fData->Find(newName) != NULL)
		return B_NAME_IN_USE;
	field->name = newName;
	// The index still lists the field under its old name until it is rebuilt. The field keeps its
	// position and its values.
	fData->Reindex();
	return B_OK;
}


// #pragma mark - delivery

bool
BMessage::WasDelivered() const
{
	return (fData->flags & kFlagDelivered) != 0;
}


bool
BMessage::IsSourceWaiting() const
{
	return (fData->flags & kFlagSourceWaiting) != 0;
}


bool
BMessage::IsSourceRemote() const
{
	return (fData->flags & kFlagSourceRemote) != 0;
}


BMessenger
BMessage::ReturnAddress() const
{
	return fData->replyTo;
}


bool
BMessage::WasDropped() const
{
	return (fData->flags & kFlagDropped) != 0;
}


BPoint
BMessage::DropPoint(BPoint* offset) const
{
	if (offset != NULL)
		*offset = fData->dropOffset;
	return fData->dropPoint;
}


// #pragma mark - flattening

ssize_t
BMessage::FlattenedSize() const
{
	// The size is found by flattening the whole message and discarding the result, so this costs
	// about as much as Flatten itself. An error comes back in place of the size.
	std::string flat;
	status_t status = BPrivate::write_flattened_message(*fData, what, &flat);
	if (status != B_OK)
		return status;
	return (ssize_t)flat.size();
}


status_t
BMessage::Flatten(char* buffer, ssize_t size) const
{
	if (buffer == NULL || size < 0)
		return B_BAD_VALUE;
	// Flattened into a string first, so the caller's buffer is written only when everything fits.
	// The size is checked anew because an earlier FlattenedSize may be out of date: the message or
	// the path of a ref's folder can have changed since.
	std::string flat;
	status_t status = BPrivate::write_flattened_message(*fData, what, &flat);
	if (status != B_OK)
		return status;
	if (flat.size() > (size_t)size)
		return B_BUFFER_OVERFLOW;
	memcpy(buffer, flat.data(), flat.size());
	return B_OK;
}


status_t
BMessage::Unflatten(const char* flatBuffer, ssize_t size)
{
	// Settles the debt of the contents about to be replaced, before any check of the arguments, so
	// it happens even when the new input is refused.
	_SettleReply();
	if (flatBuffer == NULL || size < 0) {
		MakeEmpty();
		return B_BAD_VALUE;
	}
	// Read into a fresh object so that a failure half way leaves nothing
	// of the bad input behind.
	std::unique_ptr<Data> data(new Data);
	uint32 newWhat = 0;
	status_t status = BPrivate::read_flattened_message(flatBuffer, (size_t)size,
		0, data.get(), &newWhat, NULL);
	if (status != B_OK) {
		// A failed read leaves an empty message with what 0 and fresh delivery state, not the
		// previous contents.
		fData.reset(new Data);
		what = 0;
		return status;
	}
	fData = std::move(data);
	what = newWhat;
	// The transport unflattens what it delivers: a waiting sender gets its
	// answer even if nobody replies.
	fData->replyOwed = IsSourceWaiting();
	return B_OK;
}


// #pragma mark - adding data

status_t
BMessage::_AddValue(const char* name, type_code type, std::string&& value,
	bool fixedSize)
{
	if (name == NULL || strlen(name) > UINT16_MAX)
		return B_BAD_VALUE;
	// The value is checked before any field is created, so a refused value leaves the message as
	// it was. B_BAD_TYPE is passed on; every other failure becomes B_BAD_VALUE.
	status_t status = BPrivate::validate_message_value(type, value.data(),
		value.size(), 0);
	if (status != B_OK)
		return status == B_BAD_TYPE ? B_BAD_TYPE : B_BAD_VALUE;
	// For types whose size is fixed by nature the caller's wish does not count: an int32 added
	// through AddData with isFixedSize false still makes a fixed-size field.
	if (BPrivate::fixed_type_size(type) != 0)
		fixedSize = true;

	Data::Field* field = fData->Find(name);
	if (field == NULL) {
		field = &fData->Append(name, type, fixedSize);
	} else {
		if (field->type != type)
			return B_BAD_TYPE;
		// The flag of the existing field decides, not the argument of this call. If a field was
		// started as fixed-size with an 8-byte value, a 12-byte one is refused. Comparing with the
		// first value is enough, as each later one had to match it too.
		if (field->fixedSize && field->values[0].size() != value.size())
			return B_BAD_VALUE;
	}
	field->values.push_back(std::move(value));
	return B_OK;
}


status_t
BMessage::AddString(const char* name, const BString& string)
{
	return AddString(name, string.String());
}


status_t
BMessage::AddMessage(const char* name, const BMessage* message)
{
	// The nested message is stored as a snapshot, so later changes to it do not show here. As
	// flattening finishes before the field is touched, a message can even be added to itself.
	std::string flat;
	status_t status = _Flatten(message, &flat);
	if (status != B_OK)
		return status;
	return _AddValue(name, B_MESSAGE_TYPE, std::move(flat), false);
}


status_t
BMessage::AddData(const char* name, type_code type, const void* data,
	ssize_t numBytes, bool isFixedSize, int32 count)
{
	// NULL is accepted with zero bytes and stands for an empty value; the check in _AddValue then
	// decides whether the type allows one.
	if (numBytes < 0 || (data == NULL && numBytes > 0))
		return B_BAD_VALUE;
	return _AddValue(name, type, std::string((const char*)data, numBytes),
		isFixedSize);
}


// A nested message's value: its flattened form.
status_t
BMessage::_Flatten(const BMessage* message, std::string* flat)
{
	if (message == NULL)
		return B_BAD_VALUE;
	return BPrivate::write_flattened_message(*message->fData, message->what,
		flat);
}


// #pragma mark - the typed families

// Each type's Add, Find and Replace, as the kits name them one by one; the
// bodies are the same but for the type, its code and its encoding.
#define DEFINE_FIXED_TYPE(Name, Type, FoundType, TypeCode) \
	status_t BMessage::Add##Name(const char* name, Type value) \
	{ \
		return _AddValue(name, TypeCode, encode_value(value)); \
	} \
	status_t BMessage::Find##Name(const char* name, FoundType* value) const \
	{ \
		return Find##Name(name, 0, value); \
	} \
	status_t BMessage::Find##Name(const char* name, int32 index, \
		FoundType* value) const \
	{ \
		const std::string* bytes = NULL; \
		status_t status = _FindValue(name, TypeCode, index, &bytes); \
		return found_value(status, bytes, value); \
	} \
	status_t BMessage::Replace##Name(const char* name, Type value) \
	{ \
		return Replace##Name(name, 0, value); \
	} \
	status_t BMessage::Replace##Name(const char* name, int32 index, \
		Type value) \
	{ \
		return _ReplaceValue(name, TypeCode, index, encode_value(value)); \
	}

// Each line yields five methods: one Add, and a Find and a Replace each with and without an index,
// where no index means 0. Overloads of encode_value and decode_value handle bool, pointers and
// messengers; the other types use the templates, which copy the bytes as they lie in memory.
DEFINE_FIXED_TYPE(Rect, BRect, BRect, B_RECT_TYPE)
DEFINE_FIXED_TYPE(Point, BPoint, BPoint, B_POINT_TYPE)
DEFINE_FIXED_TYPE(Int8, int8, int8, B_INT8_TYPE)
DEFINE_FIXED_TYPE(UInt8, uint8, uint8, B_UINT8_TYPE)
DEFINE_FIXED_TYPE(Int16, int16, int16, B_INT16_TYPE)
DEFINE_FIXED_TYPE(UInt16, uint16, uint16, B_UINT16_TYPE)
DEFINE_FIXED_TYPE(Int32, int32, int32, B_INT32_TYPE)
DEFINE_FIXED_TYPE(UInt32, uint32, uint32, B_UINT32_TYPE)
DEFINE_FIXED_TYPE(Int64, int64, int64, B_INT64_TYPE)
DEFINE_FIXED_TYPE(UInt64, uint64, uint64, B_UINT64_TYPE)
DEFINE_FIXED_TYPE(Bool, bool, bool, B_BOOL_TYPE)
DEFINE_FIXED_TYPE(Float, float, float, B_FLOAT_TYPE)
DEFINE_FIXED_TYPE(Double, double, double, B_DOUBLE_TYPE)
DEFINE_FIXED_TYPE(Color, rgb_color, rgb_color, B_RGB_COLOR_TYPE)
DEFINE_FIXED_TYPE(Pointer, const void*, void*, B_POINTER_TYPE)
DEFINE_FIXED_TYPE(Messenger, BMessenger, BMessenger, B_MESSENGER_TYPE)

#undef DEFINE_FIXED_TYPE


// Types given by address, which may not be NULL. Refs and strings are of
// variable size; a ref is read back by FindRef, which checks it.
#define DEFINE_ADDRESSED_TYPE(Name, Type, TypeCode, FixedSize) \
	status_t BMessage::Add##Name(const char* name, const Type* value) \
	{ \
		if (value == NULL) \
			return B_BAD_VALUE; \
		return _AddValue(name, TypeCode, encode_value_at(value), FixedSize); \
	} \
	status_t BMessage::Replace##Name(const char* name, const Type* value) \
	{ \
		return Replace##Name(name, 0, value); \
	} \
	status_t BMessage::Replace##Name(const char* name, int32 index, \
		const Type* value) \
	{ \
		if (value == NULL) \
			return B_BAD_VALUE; \
		return _ReplaceValue(name, TypeCode, index, encode_value_at(value)); \
	}

DEFINE_ADDRESSED_TYPE(String, char, B_STRING_TYPE, false)
DEFINE_ADDRESSED_TYPE(Ref, entry_ref, B_REF_TYPE, false)
DEFINE_ADDRESSED_TYPE(NodeRef, node_ref, B_NODE_REF_TYPE, true)

#undef DEFINE_ADDRESSED_TYPE


status_t
BMessage::FindString(const char* name, const char** string) const
{
	return FindString(name, 0, string);
}

status_t
BMessage::FindString(const char* name, int32 index, const char** string) const
{
	const std::string* bytes = NULL;
	status_t status = _FindValue(name, B_STRING_TYPE, index, &bytes);
	return found_value(status, bytes, string);
}


status_t
BMessage::FindNodeRef(const char* name, node_ref* ref) const
{
	return FindNodeRef(name, 0, ref);
}

status_t
BMessage::FindNodeRef(const char* name, int32 index, node_ref* ref) const
{
	const std::string* bytes = NULL;
	status_t status = _FindValue(name, B_NODE_REF_TYPE, index, &bytes);
	return found_value(status, bytes, ref);
}


// #pragma mark - removing data

status_t
BMessage::RemoveData(const char* name, int32 index)
{
	if (name == NULL)
		return B_BAD_VALUE;
	auto found = fData->index.find(name);
	if (found == fData->index.end())
		return B_NAME_NOT_FOUND;
	Data::Field& field = fData->fields[found->second];
	if (index < 0 || (size_t)index >= field.values.size())
		return B_BAD_INDEX;
	// Later values move down by one: removing index 0 from "a", "b" leaves "b" at index 0. A loop
	// that removes several values should therefore run from the highest index down.
	field.values.erase(field.values.begin() + index);
	// A field goes away with its last value. _AddValue relies on this when it reads values[0] of
	// an existing field.
	if (field.values.empty())
		fData->Erase(found->second);
	return B_OK;
}


status_t
BMessage::RemoveName(const char* name)
{
	if (name == NULL)
		return B_BAD_VALUE;
	auto found = fData->index.find(name);
	if (found == fData->index.end())
		return B_NAME_NOT_FOUND;
	fData->Erase(found->second);
	return B_OK;
}


status_t
BMessage::MakeEmpty()
{
	// Drops the fields only; what, the flags, the return address and any owed reply stay.
	fData->Clear();
	return B_OK;
}


// #pragma mark - finding data

status_t
BMessage::_FindValue(const char* name, type_code type, int32 index,
	const std::string** value) const
{
	const Data::Field* field;
	status_t status = fData->Lookup(name, &field);
	if (status != B_OK)
		return status;
	// B_ANY_TYPE matches a field of any type, which FindData and HasData pass through. The type is
	// tested before the index, so a wrong type gives B_BAD_TYPE even if the index is out of range
	// as well.
	if (type != B_ANY_TYPE && field->type != type)
		return B_BAD_TYPE;
	if (index < 0 || (size_t)index >= field->values.size())
		return B_BAD_INDEX;
	*value = &field->values[index];
	return B_OK;
}


status_t
BMessage::FindRef(const char* name, entry_ref* ref) const
{
	return FindRef(name, 0, ref);
}

status_t
BMessage::FindRef(const char* name, int32 index, entry_ref* ref) const
{
	const std::string* bytes = NULL;
	status_t status = with_output(_FindValue(name, B_REF_TYPE, index, &bytes),
		ref);
	if (status != B_OK)
		return status;
	// Decoded into a local first, so that the caller's ref keeps its old value if the bytes cannot
	// be decoded.
	entry_ref found;
	if (!BPrivate::decode_ref(*bytes, &found, NULL))
		return B_BAD_DATA;
	*ref = found;
	return B_OK;
}


status_t
BMessage::FindMessage(const char* name, BMessage* message) const
{
	return FindMessage(name, 0, message);
}

status_t
BMessage::FindMessage(const char* name, int32 index, BMessage* message) const
{
	const std::string* bytes = NULL;
	status_t status = with_output(_FindValue(name, B_MESSAGE_TYPE, index,
									  &bytes),
		message);
	if (status != B_OK)
		return status;
	// Refused because Unflatten would replace all the fields of the very message being searched,
	// which this const method must not do.
	if (message == this)
		return B_BAD_VALUE;
	// If this fails, the caller's message ends up empty with what 0, unlike after a failed lookup,
	// which leaves it as it was.
	status = message->Unflatten(bytes->data(), (ssize_t)bytes->size());
	// A stored copy is no delivery: it owes its sender nothing.
	message->fData->replyOwed = false;
	return status;
}


status_t
BMessage::FindString(const char* name, BString* string) const
{
	return FindString(name, 0, string);
}

status_t
BMessage::FindString(const char* name, int32 index, BString* string) const
{
	const char* text = NULL;
	status_t status = with_output(FindString(name, index, &text), string);
	if (status != B_OK)
		return status;
	string->SetTo(text);
	return B_OK;
}


const char*
BMessage::FindString(const char* name, int32 index) const
{
	const char* text = NULL;
	return FindString(name, index, &text) == B_OK ? text : NULL;
}


// Gives 0 when the value is missing or of another type, which looks the same as a stored 0. Use
// HasInt32 or the Find that returns a status to tell them apart.
int32
BMessage::FindInt32(const char* name, int32 index) const
{
	int32 value = 0;
	FindInt32(name, index, &value);
	return value;
}


status_t
BMessage::FindData(const char* name, type_code type, const void** data,
	ssize_t* numBytes) const
{
	return FindData(name, type, 0, data, numBytes);
}


status_t
BMessage::FindData(const char* name, type_code type, int32 index,
	const void** data, ssize_t* numBytes) const
{
	const std::string* bytes = NULL;
	status_t status = _FindValue(name, type, index, &bytes);
	if (status != B_OK)
		return status;
	if (data == NULL || numBytes == NULL)
		return B_BAD_VALUE;
	*data = bytes->data();
	*numBytes = (ssize_t)bytes->size();
	return B_OK;
}


// #pragma mark - replacing data

status_t
BMessage::_ReplaceValue(const char* name, type_code type, int32 index,
	std::string&& value)
{
	// The lookup checks the type before the index.
	const std::string* found;
	status_t status = _FindValue(name, type, index, &found);
	if (status != B_OK)
		return status;
	// The lookup only gives read access, so the field is fetched again for writing. It cannot be
	// NULL here, as the same name was just found.
	Data::Field* field = fData->Find(name);
	// Needed in addition to the lookup, which lets B_ANY_TYPE through: replacing requires the
	// field's actual type code.
	if (field->type != type)
		return B_BAD_TYPE;
	status = BPrivate::validate_message_value(type, value.data(), value.size(),
		0);
	if (status != B_OK)
		return B_BAD_VALUE;
	// found still refers to the old value, so its size has to be compared before the assignment
	// below overwrites it. Fields of variable size may take a value of another length.
	if (field->fixedSize && found->size() != value.size())
		return B_BAD_VALUE;
	field->values[index] = std::move(value);
	return B_OK;
}


status_t
BMessage::ReplaceString(const char* name, const BString& string)
{
	return ReplaceString(name, 0, string.String());
}

status_t
BMessage::ReplaceString(const char* name, int32 index, const BString& string)
{
	return ReplaceString(name, index, string.String());
}


status_t
BMessage::ReplaceMessage(const char* name, const BMessage* message)
{
	return ReplaceMessage(name, 0, message);
}

status_t
BMessage::ReplaceMessage(const char* name, int32 index, const BMessage* message)
{
	std::string flat;
	status_t status = _Flatten(message, &flat);
	if (status != B_OK)
		return status;
	return _ReplaceValue(name, B_MESSAGE_TYPE, index, std::move(flat));
}


status_t
BMessage::ReplaceData(const char* name, type_code type, const void* data,
	ssize_t numBytes)
{
	return ReplaceData(name, type, 0, data, numBytes);
}


status_t
BMessage::ReplaceData(const char* name, type_code type, int32 index,
	const void* data, ssize_t numBytes)
{
	if (numBytes < 0 || (data == NULL && numBytes > 0))
		return B_BAD_VALUE;
	return _ReplaceValue(name, type, index,
		std::string((const char*)data, numBytes));
}


// #pragma mark - comparing and testing

namespace {

bool
same_field(const BPrivate::MessageData::Field& a,
	const BPrivate::MessageData::Field& b, bool deep)
{
	// The fixed-size flag is left out of the comparison: two fields that differ only in it count
	// as the same.
	if (a.name != b.name || a.type != b.type
		|| a.values.size() != b.values.size())
		return false;
	for (size_t i = 0; i < a.values.size(); i++) {
		// Nested messages may hold the same data with their fields in another order, so their
		// bytes differ. In deep mode they are unpacked and compared by what and by field name, at
		// every level; a value that cannot be unpacked counts as different. Without deep, the
		// bytes must be identical.
		if (deep && a.type == B_MESSAGE_TYPE) {
			BMessage first, second;
			if (first.Unflatten(a.values[i].data(), a.values[i].size()) != B_OK
				|| second.Unflatten(b.values[i].data(), b.values[i].size())
					!= B_OK
				|| first.what != second.what
				|| !first.HasSameData(second, true, true))
				return false;
		} else if (a.values[i] != b.values[i])
			return false;
	}
	return true;
}

} // namespace


bool
BMessage::HasSameData(const BMessage& other, bool ignoreFieldOrder,
	bool deep) const
{
	const auto& mine = fData->fields;
	const auto& theirs = other.fData->fields;
	if (mine.size() != theirs.size())
		return false;
	// Names are unique within a message, as _AddValue and Rename see to, so with equal field
	// counts it is enough to look up each of our fields in the other. The what codes of the two
	// messages are not compared here; only those of nested messages are, in deep mode.
	for (size_t i = 0; i < mine.size(); i++) {
		const Data::Field* counterpart = ignoreFieldOrder
			? other.fData->Find(mine[i].name.c_str())
			: &theirs[i];
		if (counterpart == NULL || !same_field(mine[i], *counterpart, deep))
			return false;
	}
	return true;
}


bool
BMessage::HasData(const char* name, type_code type, int32 index) const
{
	const std::string* value;
	return _FindValue(name, type, index, &value) == B_OK;
}


bool
BMessage::HasString(const char* name, int32 index) const
{
	return HasData(name, B_STRING_TYPE, index);
}

bool
BMessage::HasInt32(const char* name, int32 index) const
{
	return HasData(name, B_INT32_TYPE, index);
}

bool
BMessage::HasInt64(const char* name, int32 index) const
{
	return HasData(name, B_INT64_TYPE, index);
}

bool
BMessage::HasBool(const char* name, int32 index) const
{
	return HasData(name, B_BOOL_TYPE, index);
}

bool
BMessage::HasRef(const char* name, int32 index) const
{
	return HasData(name, B_REF_TYPE, index);
}

bool
BMessage::HasMessage(const char* name, int32 index) const
{
	return HasData(name, B_MESSAGE_TYPE, index);
}


const char*
BMessage::GetString(const char* name, const char* defaultValue) const
{
	return GetString(name, 0, defaultValue);
}


const char*
BMessage::GetString(const char* name, int32 index,
	const char* defaultValue) const
{
	const char* text = NULL;
	// The default is returned as the same pointer that was passed in, while a found text belongs
	// to the message. The caller frees neither.
	return FindString(name, index, &text) == B_OK ? text : defaultValue;
}


int32
BMessage::GetInt32(const char* name, int32 defaultValue) const
{
	// Left unset because it is read only after a successful find. A field of another type also
	// yields the default; there is no conversion, so an int64 field is not found by GetInt32.
	int32 value;
	return FindInt32(name, 0, &value) == B_OK ? value : defaultValue;
}


int64
BMessage::GetInt64(const char* name, int64 defaultValue) const
{
	int64 value;
	return FindInt64(name, 0, &value) == B_OK ? value : defaultValue;
}


bool
BMessage::GetBool(const char* name, bool defaultValue) const
{
	bool value;
	return FindBool(name, 0, &value) == B_OK ? value : defaultValue;
}


float
BMessage::GetFloat(const char* name, float defaultValue) const
{
	float value;
	return FindFloat(name, 0, &value) == B_OK ? value : defaultValue;
}
