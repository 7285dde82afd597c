#ifndef _MESSAGE_DATA_H
#define _MESSAGE_DATA_H

#include <Message.h>

#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace BPrivate {

// The inside of a BMessage. Values are kept as the bytes of their flattened
// layout (support/MessageFormat.h), so a copy is a plain deep copy and
// flattening is mostly concatenation.
struct MessageData {
	struct Field {
		std::string name;
		type_code type;
		bool fixedSize;
		std::vector<std::string> values;
	};

	std::vector<Field> fields;
	// Name to position in fields; kept in step with fields.
	std::unordered_map<std::string, size_t> index;

	// Delivery state (MessagePrivate).
	uint32 flags = 0;
	int32 targetToken = B_NULL_TOKEN;
	BMessenger replyTo;
	BPoint dropPoint;
	BPoint dropOffset;
	// The drag this message is, or the drag a reply answers (DragRecords);
	// 0 for none.
	uint64 dragId = 0;
	// The drag a reply answers, once Previous() has looked it up.
	std::shared_ptr<const BMessage> previous;

	// This object answers with B_NO_REPLY when it goes away unanswered.
	// Not part of the delivery state: a copy of a waiting message can reply,
	// but only the delivered original owes the automatic answer.
	bool replyOwed = false;

	Field* Find(const char* name);
	const Field* Find(const char* name) const;
	// B_BAD_VALUE for no name, B_NAME_NOT_FOUND for a missing field; type,
	// when given, gets the field's.
	status_t Lookup(const char* name, const Field** field,
		type_code* type = NULL) const;
	Field& Append(const char* name, type_code type, bool fixedSize);
	void Erase(size_t position);
	void Clear();
	void Reindex();
};

// A fixed-size value's bytes in the flattened layout (as it lies in memory),
// and back from at least sizeof(T) bytes.
template <typename T>
std::string
value_bytes(const T& value)
{
	return std::string((const char*)&value, sizeof(T));
}


template <typename T>
T
value_from_bytes(const std::string& bytes)
{
	T value;
	memcpy(&value, bytes.data(), sizeof(T));
	return value;
}

// Checks one value against the layout its type demands; depth is the
// nesting level of the message holding it (0 for the outermost).
status_t validate_message_value(type_code type, const char* data, size_t size,
	int32 depth);

// Reads a flattened message. With data NULL it only checks the bytes.
status_t read_flattened_message(const char* buffer, size_t size, int32 depth,
	MessageData* data, uint32* what, size_t* used);

// Writes data with what in the flattened form; entry_ref values get the
// current path of their folder.
status_t write_flattened_message(const MessageData& data, uint32 what,
	std::string* out);

// The fixed size of the values of a type, 0 when the type has no fixed size.
size_t fixed_type_size(type_code type);

// Encodes an entry_ref as a value; path may be NULL.
std::string encode_ref(const entry_ref& ref, const char* path);
// Decodes a validated ref value.
bool decode_ref(const std::string& value, entry_ref* ref, std::string* path);

} // namespace BPrivate

struct BMessage::Data : BPrivate::MessageData {};

#endif
