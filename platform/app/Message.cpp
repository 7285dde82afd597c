#include <Message.h>

#include <Entry.h>
#include <Node.h>

#include "MessageData.h"
#include "MessagePrivate.h"
#include "support/MessageFormat.h"

#include <cstring>

using BPrivate::MessageData;
using namespace BPrivate::MessageFormat;

// #pragma mark - MessageData

namespace BPrivate {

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

template<typename T>
std::string
AsBytes(const T& value)
{
	return std::string((const char*)&value, sizeof(T));
}


template<typename T>
T
FromBytes(const std::string& bytes)
{
	T value;
	memcpy(&value, bytes.data(), sizeof(T));
	return value;
}


std::string
MessengerBytes(const BMessenger& messenger)
{
	int32 words[3] = {messenger.Team(), messenger.Port(),
		messenger.HandlerToken()};
	return std::string((const char*)words, sizeof(words));
}


BMessenger
MessengerFromBytes(const std::string& bytes)
{
	int32 words[3];
	memcpy(words, bytes.data(), sizeof(words));
	BMessenger messenger;
	messenger.SetTo(words[0], words[1], words[2]);
	return messenger;
}


std::string
NodeRefBytes(const node_ref& ref)
{
	int64 words[2] = {(int64)ref.device, (int64)ref.node};
	return std::string((const char*)words, sizeof(words));
}


node_ref
NodeRefFromBytes(const std::string& bytes)
{
	int64 words[2];
	memcpy(words, bytes.data(), sizeof(words));
	return node_ref((dev_t)words[0], (ino_t)words[1]);
}

} // namespace


// #pragma mark - life cycle

BMessage::BMessage()
	: what(0), fData(new Data)
{
}


BMessage::BMessage(uint32 what)
	: what(what), fData(new Data)
{
}


BMessage::BMessage(const BMessage& other)
	: what(other.what), fData(new Data(*other.fData))
{
	fData->replyOwed = false;
}


BMessage::~BMessage()
{
	_SettleReply();
}


BMessage&
BMessage::operator=(const BMessage& other)
{
	if (this == &other)
		return *this;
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
	int32 seen = 0;
	for (const Data::Field& field : fData->fields) {
		if (typeRequested != B_ANY_TYPE && field.type != typeRequested)
			continue;
		if (seen++ != index)
			continue;
		if (nameFound != NULL)
			*nameFound = const_cast<char*>(field.name.c_str());
		if (typeFound != NULL)
			*typeFound = field.type;
		if (countFound != NULL)
			*countFound = (int32)field.values.size();
		return B_OK;
	}
	return seen == 0 ? B_BAD_TYPE : B_BAD_INDEX;
}


status_t
BMessage::GetInfo(const char* name, type_code* typeFound,
	int32* countFound) const
{
	if (name == NULL)
		return B_BAD_VALUE;
	const Data::Field* field = fData->Find(name);
	if (field == NULL)
		return B_NAME_NOT_FOUND;
	if (typeFound != NULL)
		*typeFound = field->type;
	if (countFound != NULL)
		*countFound = (int32)field->values.size();
	return B_OK;
}


status_t
BMessage::GetInfo(const char* name, type_code* typeFound,
	bool* fixedSize) const
{
	if (name == NULL)
		return B_BAD_VALUE;
	const Data::Field* field = fData->Find(name);
	if (field == NULL)
		return B_NAME_NOT_FOUND;
	if (typeFound != NULL)
		*typeFound = field->type;
	if (fixedSize != NULL)
		*fixedSize = field->fixedSize;
	return B_OK;
}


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


status_t
BMessage::Rename(const char* oldName, const char* newName)
{
	if (oldName == NULL || newName == NULL || strlen(newName) > UINT16_MAX)
		return B_BAD_VALUE;
	Data::Field* field = fData->Find(oldName);
	if (field == NULL)
		return B_NAME_NOT_FOUND;
	if (strcmp(oldName, newName) == 0)
		return B_OK;
	if (fData->Find(newName) != NULL)
		return B_NAME_IN_USE;
	field->name = newName;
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


// The message a reply answers is not kept.
const BMessage*
BMessage::Previous() const
{
	return NULL;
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
	_SettleReply();
	if (flatBuffer == NULL || size < 0) {
		MakeEmpty();
		return B_BAD_VALUE;
	}
	// Read into a fresh object so that a failure half way leaves nothing
	// of the bad input behind.
	std::unique_ptr<Data> data(new Data);
	uint32 newWhat = 0;
	status_t status = BPrivate::read_flattened_message(flatBuffer,
		(size_t)size, 0, data.get(), &newWhat, NULL);
	if (status != B_OK) {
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
	status_t status = BPrivate::validate_message_value(type, value.data(),
		value.size(), 0);
	if (status != B_OK)
		return status == B_BAD_TYPE ? B_BAD_TYPE : B_BAD_VALUE;
	if (BPrivate::fixed_type_size(type) != 0)
		fixedSize = true;

	Data::Field* field = fData->Find(name);
	if (field == NULL) {
		field = &fData->Append(name, type, fixedSize);
	} else {
		if (field->type != type)
			return B_BAD_TYPE;
		if (field->fixedSize && field->values[0].size() != value.size())
			return B_BAD_VALUE;
	}
	field->values.push_back(std::move(value));
	return B_OK;
}


status_t BMessage::AddRect(const char* name, BRect rect)
	{ return _AddValue(name, B_RECT_TYPE, AsBytes(rect)); }
status_t BMessage::AddPoint(const char* name, BPoint point)
	{ return _AddValue(name, B_POINT_TYPE, AsBytes(point)); }
status_t BMessage::AddInt8(const char* name, int8 value)
	{ return _AddValue(name, B_INT8_TYPE, AsBytes(value)); }
status_t BMessage::AddUInt8(const char* name, uint8 value)
	{ return _AddValue(name, B_UINT8_TYPE, AsBytes(value)); }
status_t BMessage::AddInt16(const char* name, int16 value)
	{ return _AddValue(name, B_INT16_TYPE, AsBytes(value)); }
status_t BMessage::AddUInt16(const char* name, uint16 value)
	{ return _AddValue(name, B_UINT16_TYPE, AsBytes(value)); }
status_t BMessage::AddInt32(const char* name, int32 value)
	{ return _AddValue(name, B_INT32_TYPE, AsBytes(value)); }
status_t BMessage::AddUInt32(const char* name, uint32 value)
	{ return _AddValue(name, B_UINT32_TYPE, AsBytes(value)); }
status_t BMessage::AddInt64(const char* name, int64 value)
	{ return _AddValue(name, B_INT64_TYPE, AsBytes(value)); }
status_t BMessage::AddUInt64(const char* name, uint64 value)
	{ return _AddValue(name, B_UINT64_TYPE, AsBytes(value)); }
status_t BMessage::AddBool(const char* name, bool value)
	{ return _AddValue(name, B_BOOL_TYPE, AsBytes<uint8>(value ? 1 : 0)); }
status_t BMessage::AddFloat(const char* name, float value)
	{ return _AddValue(name, B_FLOAT_TYPE, AsBytes(value)); }
status_t BMessage::AddDouble(const char* name, double value)
	{ return _AddValue(name, B_DOUBLE_TYPE, AsBytes(value)); }
status_t BMessage::AddColor(const char* name, rgb_color value)
	{ return _AddValue(name, B_RGB_COLOR_TYPE, AsBytes(value)); }
status_t BMessage::AddPointer(const char* name, const void* pointer)
	{ return _AddValue(name, B_POINTER_TYPE, AsBytes<uint64>((uint64)(uintptr_t)pointer)); }
status_t BMessage::AddMessenger(const char* name, BMessenger messenger)
	{ return _AddValue(name, B_MESSENGER_TYPE, MessengerBytes(messenger)); }


status_t
BMessage::AddString(const char* name, const char* string)
{
	if (string == NULL)
		return B_BAD_VALUE;
	return _AddValue(name, B_STRING_TYPE, std::string(string, strlen(string) + 1),
		false);
}


status_t
BMessage::AddString(const char* name, const BString& string)
{
	return AddString(name, string.String());
}


status_t
BMessage::AddRef(const char* name, const entry_ref* ref)
{
	if (ref == NULL)
		return B_BAD_VALUE;
	return _AddValue(name, B_REF_TYPE, BPrivate::encode_ref(*ref, NULL), false);
}


status_t
BMessage::AddNodeRef(const char* name, const node_ref* ref)
{
	if (ref == NULL)
		return B_BAD_VALUE;
	return _AddValue(name, B_NODE_REF_TYPE, NodeRefBytes(*ref));
}


status_t
BMessage::AddMessage(const char* name, const BMessage* message)
{
	if (message == NULL)
		return B_BAD_VALUE;
	std::string flat;
	status_t status = BPrivate::write_flattened_message(*message->fData,
		message->what, &flat);
	if (status != B_OK)
		return status;
	return _AddValue(name, B_MESSAGE_TYPE, std::move(flat), false);
}


status_t
BMessage::AddData(const char* name, type_code type, const void* data,
	ssize_t numBytes, bool isFixedSize, int32 count)
{
	if (numBytes < 0 || (data == NULL && numBytes > 0))
		return B_BAD_VALUE;
	return _AddValue(name, type, std::string((const char*)data, numBytes),
		isFixedSize);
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
	field.values.erase(field.values.begin() + index);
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
	fData->Clear();
	return B_OK;
}


// #pragma mark - finding data

status_t
BMessage::_FindValue(const char* name, type_code type, int32 index,
	const std::string** value) const
{
	if (name == NULL)
		return B_BAD_VALUE;
	const Data::Field* field = fData->Find(name);
	if (field == NULL)
		return B_NAME_NOT_FOUND;
	if (type != B_ANY_TYPE && field->type != type)
		return B_BAD_TYPE;
	if (index < 0 || (size_t)index >= field->values.size())
		return B_BAD_INDEX;
	*value = &field->values[index];
	return B_OK;
}


// The end of every Find: the lookup's status, else the found value's bytes
// made into what the caller asked for.
template<typename T, typename Convert>
static status_t
FindAs(status_t status, const std::string* value, T* out, Convert convert)
{
	if (status != B_OK)
		return status;
	if (out == NULL)
		return B_BAD_VALUE;
	*out = convert(*value);
	return B_OK;
}


#define DEFINE_FIND(Name, Type, TypeCode) \
	status_t BMessage::Find##Name(const char* name, Type* value) const \
		{ return Find##Name(name, 0, value); } \
	status_t BMessage::Find##Name(const char* name, int32 index, \
		Type* value) const \
	{ \
		const std::string* bytes = NULL; \
		status_t status = _FindValue(name, TypeCode, index, &bytes); \
		return FindAs(status, bytes, value, FromBytes<Type>); \
	}

DEFINE_FIND(Rect, BRect, B_RECT_TYPE)
DEFINE_FIND(Point, BPoint, B_POINT_TYPE)
DEFINE_FIND(Int8, int8, B_INT8_TYPE)
DEFINE_FIND(UInt8, uint8, B_UINT8_TYPE)
DEFINE_FIND(Int16, int16, B_INT16_TYPE)
DEFINE_FIND(UInt16, uint16, B_UINT16_TYPE)
DEFINE_FIND(Int32, int32, B_INT32_TYPE)
DEFINE_FIND(UInt32, uint32, B_UINT32_TYPE)
DEFINE_FIND(Int64, int64, B_INT64_TYPE)
DEFINE_FIND(UInt64, uint64, B_UINT64_TYPE)
DEFINE_FIND(Float, float, B_FLOAT_TYPE)
DEFINE_FIND(Double, double, B_DOUBLE_TYPE)
DEFINE_FIND(Color, rgb_color, B_RGB_COLOR_TYPE)

#undef DEFINE_FIND


status_t BMessage::FindBool(const char* name, bool* value) const
	{ return FindBool(name, 0, value); }

status_t
BMessage::FindBool(const char* name, int32 index, bool* value) const
{
	const std::string* bytes = NULL;
	status_t status = _FindValue(name, B_BOOL_TYPE, index, &bytes);
	return FindAs(status, bytes, value,
		[](const std::string& data) { return data[0] != 0; });
}


status_t BMessage::FindPointer(const char* name, void** pointer) const
	{ return FindPointer(name, 0, pointer); }

status_t
BMessage::FindPointer(const char* name, int32 index, void** pointer) const
{
	const std::string* bytes = NULL;
	status_t status = _FindValue(name, B_POINTER_TYPE, index, &bytes);
	return FindAs(status, bytes, pointer, [](const std::string& data) {
		return (void*)(uintptr_t)FromBytes<uint64>(data);
	});
}


status_t BMessage::FindMessenger(const char* name, BMessenger* messenger) const
	{ return FindMessenger(name, 0, messenger); }

status_t
BMessage::FindMessenger(const char* name, int32 index,
	BMessenger* messenger) const
{
	const std::string* bytes = NULL;
	status_t status = _FindValue(name, B_MESSENGER_TYPE, index, &bytes);
	return FindAs(status, bytes, messenger, MessengerFromBytes);
}


status_t BMessage::FindRef(const char* name, entry_ref* ref) const
	{ return FindRef(name, 0, ref); }

status_t
BMessage::FindRef(const char* name, int32 index, entry_ref* ref) const
{
	const std::string* bytes = NULL;
	status_t status = _FindValue(name, B_REF_TYPE, index, &bytes);
	if (status != B_OK)
		return status;
	if (ref == NULL)
		return B_BAD_VALUE;
	entry_ref found;
	if (!BPrivate::decode_ref(*bytes, &found, NULL))
		return B_BAD_DATA;
	*ref = found;
	return B_OK;
}


status_t BMessage::FindNodeRef(const char* name, node_ref* ref) const
	{ return FindNodeRef(name, 0, ref); }

status_t
BMessage::FindNodeRef(const char* name, int32 index, node_ref* ref) const
{
	const std::string* bytes = NULL;
	status_t status = _FindValue(name, B_NODE_REF_TYPE, index, &bytes);
	return FindAs(status, bytes, ref, NodeRefFromBytes);
}


status_t BMessage::FindMessage(const char* name, BMessage* message) const
	{ return FindMessage(name, 0, message); }

status_t
BMessage::FindMessage(const char* name, int32 index, BMessage* message) const
{
	const std::string* bytes = NULL;
	status_t status = _FindValue(name, B_MESSAGE_TYPE, index, &bytes);
	if (status != B_OK)
		return status;
	if (message == NULL || message == this)
		return B_BAD_VALUE;
	status = message->Unflatten(bytes->data(), (ssize_t)bytes->size());
	// A stored copy is no delivery: it owes its sender nothing.
	message->fData->replyOwed = false;
	return status;
}


status_t BMessage::FindString(const char* name, const char** string) const
	{ return FindString(name, 0, string); }

status_t
BMessage::FindString(const char* name, int32 index, const char** string) const
{
	const std::string* bytes = NULL;
	status_t status = _FindValue(name, B_STRING_TYPE, index, &bytes);
	return FindAs(status, bytes, string,
		[](const std::string& data) { return data.data(); });
}


status_t BMessage::FindString(const char* name, BString* string) const
	{ return FindString(name, 0, string); }

status_t
BMessage::FindString(const char* name, int32 index, BString* string) const
{
	const char* text = NULL;
	status_t status = FindString(name, index, &text);
	if (status != B_OK)
		return status;
	if (string == NULL)
		return B_BAD_VALUE;
	string->SetTo(text);
	return B_OK;
}


const char*
BMessage::FindString(const char* name, int32 index) const
{
	const char* text = NULL;
	return FindString(name, index, &text) == B_OK ? text : NULL;
}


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
	if (name == NULL)
		return B_BAD_VALUE;
	Data::Field* field = fData->Find(name);
	if (field == NULL)
		return B_NAME_NOT_FOUND;
	if (field->type != type)
		return B_BAD_TYPE;
	if (index < 0 || (size_t)index >= field->values.size())
		return B_BAD_INDEX;
	status_t status = BPrivate::validate_message_value(type, value.data(),
		value.size(), 0);
	if (status != B_OK)
		return B_BAD_VALUE;
	if (field->fixedSize && field->values[index].size() != value.size())
		return B_BAD_VALUE;
	field->values[index] = std::move(value);
	return B_OK;
}


#define DEFINE_REPLACE(Name, Type, TypeCode, Bytes) \
	status_t BMessage::Replace##Name(const char* name, Type value) \
		{ return Replace##Name(name, 0, value); } \
	status_t BMessage::Replace##Name(const char* name, int32 index, Type value) \
		{ return _ReplaceValue(name, TypeCode, index, Bytes); }

DEFINE_REPLACE(Rect, BRect, B_RECT_TYPE, AsBytes(value))
DEFINE_REPLACE(Point, BPoint, B_POINT_TYPE, AsBytes(value))
DEFINE_REPLACE(Int8, int8, B_INT8_TYPE, AsBytes(value))
DEFINE_REPLACE(UInt8, uint8, B_UINT8_TYPE, AsBytes(value))
DEFINE_REPLACE(Int16, int16, B_INT16_TYPE, AsBytes(value))
DEFINE_REPLACE(UInt16, uint16, B_UINT16_TYPE, AsBytes(value))
DEFINE_REPLACE(Int32, int32, B_INT32_TYPE, AsBytes(value))
DEFINE_REPLACE(UInt32, uint32, B_UINT32_TYPE, AsBytes(value))
DEFINE_REPLACE(Int64, int64, B_INT64_TYPE, AsBytes(value))
DEFINE_REPLACE(UInt64, uint64, B_UINT64_TYPE, AsBytes(value))
DEFINE_REPLACE(Bool, bool, B_BOOL_TYPE, AsBytes<uint8>(value ? 1 : 0))
DEFINE_REPLACE(Float, float, B_FLOAT_TYPE, AsBytes(value))
DEFINE_REPLACE(Double, double, B_DOUBLE_TYPE, AsBytes(value))
DEFINE_REPLACE(Color, rgb_color, B_RGB_COLOR_TYPE, AsBytes(value))
DEFINE_REPLACE(Pointer, const void*, B_POINTER_TYPE,
	AsBytes<uint64>((uint64)(uintptr_t)value))
DEFINE_REPLACE(Messenger, BMessenger, B_MESSENGER_TYPE, MessengerBytes(value))

#undef DEFINE_REPLACE


status_t BMessage::ReplaceString(const char* name, const char* string)
	{ return ReplaceString(name, 0, string); }

status_t
BMessage::ReplaceString(const char* name, int32 index, const char* string)
{
	if (string == NULL)
		return B_BAD_VALUE;
	return _ReplaceValue(name, B_STRING_TYPE, index,
		std::string(string, strlen(string) + 1));
}


status_t BMessage::ReplaceString(const char* name, const BString& string)
	{ return ReplaceString(name, 0, string.String()); }
status_t BMessage::ReplaceString(const char* name, int32 index,
	const BString& string)
	{ return ReplaceString(name, index, string.String()); }


status_t BMessage::ReplaceRef(const char* name, const entry_ref* ref)
	{ return ReplaceRef(name, 0, ref); }

status_t
BMessage::ReplaceRef(const char* name, int32 index, const entry_ref* ref)
{
	if (ref == NULL)
		return B_BAD_VALUE;
	return _ReplaceValue(name, B_REF_TYPE, index, BPrivate::encode_ref(*ref, NULL));
}


status_t BMessage::ReplaceNodeRef(const char* name, const node_ref* ref)
	{ return ReplaceNodeRef(name, 0, ref); }

status_t
BMessage::ReplaceNodeRef(const char* name, int32 index, const node_ref* ref)
{
	if (ref == NULL)
		return B_BAD_VALUE;
	return _ReplaceValue(name, B_NODE_REF_TYPE, index, NodeRefBytes(*ref));
}


status_t BMessage::ReplaceMessage(const char* name, const BMessage* message)
	{ return ReplaceMessage(name, 0, message); }

status_t
BMessage::ReplaceMessage(const char* name, int32 index, const BMessage* message)
{
	if (message == NULL)
		return B_BAD_VALUE;
	std::string flat;
	status_t status = BPrivate::write_flattened_message(*message->fData,
		message->what, &flat);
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

static bool
SameField(const BPrivate::MessageData::Field& a,
	const BPrivate::MessageData::Field& b, bool deep)
{
	if (a.name != b.name || a.type != b.type || a.values.size() != b.values.size())
		return false;
	for (size_t i = 0; i < a.values.size(); i++) {
		if (deep && a.type == B_MESSAGE_TYPE) {
			BMessage first, second;
			if (first.Unflatten(a.values[i].data(), a.values[i].size()) != B_OK
				|| second.Unflatten(b.values[i].data(), b.values[i].size()) != B_OK
				|| first.what != second.what
				|| !first.HasSameData(second, true, true))
				return false;
		} else if (a.values[i] != b.values[i])
			return false;
	}
	return true;
}


bool
BMessage::HasSameData(const BMessage& other, bool ignoreFieldOrder,
	bool deep) const
{
	const auto& mine = fData->fields;
	const auto& theirs = other.fData->fields;
	if (mine.size() != theirs.size())
		return false;
	for (size_t i = 0; i < mine.size(); i++) {
		const Data::Field* counterpart = ignoreFieldOrder
			? other.fData->Find(mine[i].name.c_str()) : &theirs[i];
		if (counterpart == NULL || !SameField(mine[i], *counterpart, deep))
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


bool BMessage::HasString(const char* name, int32 index) const
	{ return HasData(name, B_STRING_TYPE, index); }
bool BMessage::HasInt32(const char* name, int32 index) const
	{ return HasData(name, B_INT32_TYPE, index); }
bool BMessage::HasInt64(const char* name, int32 index) const
	{ return HasData(name, B_INT64_TYPE, index); }
bool BMessage::HasBool(const char* name, int32 index) const
	{ return HasData(name, B_BOOL_TYPE, index); }
bool BMessage::HasRef(const char* name, int32 index) const
	{ return HasData(name, B_REF_TYPE, index); }
bool BMessage::HasMessage(const char* name, int32 index) const
	{ return HasData(name, B_MESSAGE_TYPE, index); }


const char*
BMessage::GetString(const char* name, const char* defaultValue) const
{
	return GetString(name, 0, defaultValue);
}


const char*
BMessage::GetString(const char* name, int32 index, const char* defaultValue) const
{
	const char* text = NULL;
	return FindString(name, index, &text) == B_OK ? text : defaultValue;
}


int32
BMessage::GetInt32(const char* name, int32 defaultValue) const
{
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
