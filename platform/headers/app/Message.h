/*
 * Declares a message: a what code, a set of typed fields and the record of how the message was
 * delivered. A sender fills the fields with the Add calls and a BMessenger delivers the message;
 * the receiver reads them with Find or Get and may answer with SendReply. To leave the process or
 * be stored, the content goes through Flatten into a byte buffer, and Unflatten rebuilds it.
 * Except for the what code, the state sits behind fData, and the private helpers handle each value
 * as a byte string addressed by name, type and index.
 */
#ifndef _MESSAGE_H
#define _MESSAGE_H

#include <Messenger.h>
#include <Point.h>
#include <Rect.h>
#include <String.h>
#include <TypeConstants.h>
#include <AppDefs.h>
#include <GraphicsDefs.h>

#include <memory>
#include <string>

// Pointers to these types are enough here, so they are only declared. BMessenger, BRect and BPoint
// are passed by value and need their full headers. Messenger.h only declares BMessage in turn, so
// the includes form no circle.
class BHandler;
struct entry_ref;
struct node_ref;

namespace BPrivate {
class MessagePrivate;
}

// A what code and named, typed fields; each field holds one or more values
// of its one type. Flatten and Unflatten use the platform's own format
// (described in platform/support/MessageFormat.h).
class BMessage {
public:
	// Public and kept outside fData, so it can change without a call. Code that copies or replaces
	// fData has to treat this member separately.
	uint32 what;

	BMessage();
	// Not explicit, so an integer converts to a message silently. Assigning a number to a message
	// therefore replaces the whole message with a field-less one of that code; assign to what to
	// change the code alone.
	BMessage(uint32 what);
	// Written by hand because the unique_ptr in fData cannot be copied by default. Declaring the
	// copy operations also means there is no implicit move: std::move on a message still copies
	// it.
	BMessage(const BMessage& other);
	// Has to be defined where Data is complete, since unique_ptr cannot delete an incomplete type;
	// an inline body here would not compile. Deleting a delivered message matters to others too: a
	// sender still waiting for an answer gets a B_NO_REPLY reply.
	virtual ~BMessage();

	BMessage& operator=(const BMessage& other);

	// Inspecting fields.
	status_t GetInfo(type_code typeRequested, int32 index, char** nameFound,
		type_code* typeFound, int32* countFound = NULL) const;
	status_t GetInfo(const char* name, type_code* typeFound,
		int32* countFound = NULL) const;
	// Chosen by the type of the third argument. Leaving that argument out picks the int32 overload
	// above, and passing a bare NULL is ambiguous between the two.
	status_t GetInfo(const char* name, type_code* typeFound,
		bool* fixedSize) const;
	// The bound for walking the fields with the first GetInfo, whose index counts fields and not
	// values. Use the same type in both calls, or the index and the bound refer to different sets.
	int32 CountNames(type_code type) const;
	bool IsEmpty() const;
	bool IsSystem() const;
	bool IsReply() const;
	// The message this reply answers: a drag of this process's (the drag's
	// own copy), answered by the target it was dropped on. NULL for any
	// other message, and once the drag is long past.
	const BMessage* Previous() const;
	// Writes a readable dump of what and every field to standard output.
	void PrintToStream() const;
	status_t Rename(const char* oldName, const char* newName);

	// Delivery.
	bool WasDelivered() const;
	// While this holds, the sender's thread is blocked until it gets a reply, its timeout ends or
	// the message is deleted. A target that wants to answer later must take the message with
	// BLooper::DetachCurrentMessage, or the loop deletes it after dispatching.
	bool IsSourceWaiting() const;
	bool IsSourceRemote() const;
	BMessenger ReturnAddress() const;
	// Ask this before DropPoint, which returns a bare point and has no status to say that there
	// was no drop.
	bool WasDropped() const;
	// The drop point in screen coordinates.
	BPoint DropPoint(BPoint* offset = NULL) const;

	// Replies go to ReturnAddress(). A reply to a message whose sender waits
	// synchronously goes to the waiting sender.
	status_t SendReply(uint32 command, BHandler* replyTo = NULL);
	// SendReply is not const, so it cannot be called on the const message that Previous returns.
	// Leave replyTo out instead of passing a bare NULL, which fits the BHandler and the BMessage
	// overloads equally well and does not compile.
	status_t SendReply(BMessage* reply, BHandler* replyTo = NULL,
		bigtime_t timeout = B_INFINITE_TIMEOUT);
	status_t SendReply(BMessage* reply, BMessenger replyTo,
		bigtime_t timeout = B_INFINITE_TIMEOUT);
	status_t SendReply(uint32 command, BMessage* replyToReply);
	// Waits for an answer to the reply and puts it in replyToReply, which the caller provides. The
	// two timeouts are separate: one bounds the delivery, the other the wait afterwards, so the
	// call can take as long as both together.
	status_t SendReply(BMessage* reply, BMessage* replyToReply,
		bigtime_t sendTimeout = B_INFINITE_TIMEOUT,
		bigtime_t replyTimeout = B_INFINITE_TIMEOUT);

	// Flattening. Unflatten never trusts its input: it fails cleanly with a
	// status on anything malformed and leaves the message empty then.
	ssize_t FlattenedSize() const;
	// The caller provides the buffer, so call FlattenedSize first and do not change the message in
	// between, as an added field changes the size needed.
	status_t Flatten(char* buffer, ssize_t size) const;
	// The old content is lost even on failure, so unflatten into a fresh message when the present
	// one is still needed.
	status_t Unflatten(const char* flatBuffer, ssize_t size);

	// Adding data.
	status_t AddRect(const char* name, BRect rect);
	status_t AddPoint(const char* name, BPoint point);
	status_t AddString(const char* name, const char* string);
	status_t AddString(const char* name, const BString& string);
	status_t AddInt8(const char* name, int8 value);
	status_t AddUInt8(const char* name, uint8 value);
	status_t AddInt16(const char* name, int16 value);
	status_t AddUInt16(const char* name, uint16 value);
	// Adding under an existing name appends: two calls with "n" and the values 5 and 9 leave 5 at
	// index 0 and 9 at index 1. Since a field has one type, a name cannot mix int32 values with
	// others.
	status_t AddInt32(const char* name, int32 value);
	status_t AddUInt32(const char* name, uint32 value);
	status_t AddInt64(const char* name, int64 value);
	status_t AddUInt64(const char* name, uint64 value);
	status_t AddBool(const char* name, bool value);
	status_t AddFloat(const char* name, float value);
	status_t AddDouble(const char* name, double value);
	status_t AddColor(const char* name, rgb_color value);
	// Stores the address, not what it points to. The object must outlive the message's use, and
	// the address means nothing in another team.
	status_t AddPointer(const char* name, const void* pointer);
	status_t AddMessenger(const char* name, BMessenger messenger);
	status_t AddRef(const char* name, const entry_ref* ref);
	status_t AddNodeRef(const char* name, const node_ref* ref);
	status_t AddMessage(const char* name, const BMessage* message);
	status_t AddData(const char* name, type_code type, const void* data,
		ssize_t numBytes, bool isFixedSize = true, int32 count = 1);

	// Removing data.
	status_t RemoveData(const char* name, int32 index = 0);
	// Drops the field with all its values, whereas RemoveData takes out a single one. Indices stay
	// dense, so after removing index 0 of three values the others are at 0 and 1; a loop that
	// removes several should run from the highest index down.
	status_t RemoveName(const char* name);
	status_t MakeEmpty();

	// Finding data. A Find fails with B_NAME_NOT_FOUND when the field is
	// missing, B_BAD_TYPE when it holds another type and B_BAD_INDEX past
	// its last value; the output is left as it was then.
	status_t FindRect(const char* name, BRect* rect) const;
	status_t FindRect(const char* name, int32 index, BRect* rect) const;
	status_t FindPoint(const char* name, BPoint* point) const;
	status_t FindPoint(const char* name, int32 index, BPoint* point) const;
	status_t FindString(const char* name, const char** string) const;
	status_t FindString(const char* name, int32 index,
		const char** string) const;
	status_t FindString(const char* name, BString* string) const;
	status_t FindString(const char* name, int32 index, BString* string) const;
	status_t FindInt8(const char* name, int8* value) const;
	status_t FindInt8(const char* name, int32 index, int8* value) const;
	status_t FindUInt8(const char* name, uint8* value) const;
	status_t FindUInt8(const char* name, int32 index, uint8* value) const;
	status_t FindInt16(const char* name, int16* value) const;
	status_t FindInt16(const char* name, int32 index, int16* value) const;
	status_t FindUInt16(const char* name, uint16* value) const;
	status_t FindUInt16(const char* name, int32 index, uint16* value) const;
	// As a failed call leaves the output alone, a variable set beforehand serves as the default:
	// with 5 in it and no such field, it is still 5 afterwards.
	status_t FindInt32(const char* name, int32* value) const;
	status_t FindInt32(const char* name, int32 index, int32* value) const;
	status_t FindUInt32(const char* name, uint32* value) const;
	status_t FindUInt32(const char* name, int32 index, uint32* value) const;
	// The type must match exactly and nothing is widened: a field added with AddInt32 gives
	// B_BAD_TYPE here.
	status_t FindInt64(const char* name, int64* value) const;
	status_t FindInt64(const char* name, int32 index, int64* value) const;
	status_t FindUInt64(const char* name, uint64* value) const;
	status_t FindUInt64(const char* name, int32 index, uint64* value) const;
	status_t FindBool(const char* name, bool* value) const;
	status_t FindBool(const char* name, int32 index, bool* value) const;
	status_t FindFloat(const char* name, float* value) const;
	status_t FindFloat(const char* name, int32 index, float* value) const;
	status_t FindDouble(const char* name, double* value) const;
	status_t FindDouble(const char* name, int32 index, double* value) const;
	status_t FindColor(const char* name, rgb_color* value) const;
	status_t FindColor(const char* name, int32 index, rgb_color* value) const;
	status_t FindPointer(const char* name, void** pointer) const;
	status_t FindPointer(const char* name, int32 index, void** pointer) const;
	status_t FindMessenger(const char* name, BMessenger* messenger) const;
	status_t FindMessenger(const char* name, int32 index,
		BMessenger* messenger) const;
	status_t FindRef(const char* name, entry_ref* ref) const;
	status_t FindRef(const char* name, int32 index, entry_ref* ref) const;
	status_t FindNodeRef(const char* name, node_ref* ref) const;
	status_t FindNodeRef(const char* name, int32 index, node_ref* ref) const;
	// Fills a message of the caller's own. Changes to it do not reach the outer message until they
	// are written back with ReplaceMessage.
	status_t FindMessage(const char* name, BMessage* message) const;
	status_t FindMessage(const char* name, int32 index,
		BMessage* message) const;
	status_t FindData(const char* name, type_code type, const void** data,
		ssize_t* numBytes) const;
	status_t FindData(const char* name, type_code type, int32 index,
		const void** data, ssize_t* numBytes) const;

	// Replacing data: the value at index must exist already.
	status_t ReplaceRect(const char* name, BRect rect);
	status_t ReplaceRect(const char* name, int32 index, BRect rect);
	status_t ReplacePoint(const char* name, BPoint point);
	status_t ReplacePoint(const char* name, int32 index, BPoint point);
	status_t ReplaceString(const char* name, const char* string);
	status_t ReplaceString(const char* name, int32 index, const char* string);
	status_t ReplaceString(const char* name, const BString& string);
	status_t ReplaceString(const char* name, int32 index,
		const BString& string);
	status_t ReplaceInt8(const char* name, int8 value);
	status_t ReplaceInt8(const char* name, int32 index, int8 value);
	status_t ReplaceUInt8(const char* name, uint8 value);
	status_t ReplaceUInt8(const char* name, int32 index, uint8 value);
	status_t ReplaceInt16(const char* name, int16 value);
	status_t ReplaceInt16(const char* name, int32 index, int16 value);
	status_t ReplaceUInt16(const char* name, uint16 value);
	status_t ReplaceUInt16(const char* name, int32 index, uint16 value);
	status_t ReplaceInt32(const char* name, int32 value);
	// With two arguments the number is the value, with three the first number is the index: ("n",
	// 2) sets the first value to 2, ("n", 1, 7) sets the second to 7. With only one value stored,
	// the latter fails and does not append.
	status_t ReplaceInt32(const char* name, int32 index, int32 value);
	status_t ReplaceUInt32(const char* name, uint32 value);
	status_t ReplaceUInt32(const char* name, int32 index, uint32 value);
	status_t ReplaceInt64(const char* name, int64 value);
	status_t ReplaceInt64(const char* name, int32 index, int64 value);
	status_t ReplaceUInt64(const char* name, uint64 value);
	status_t ReplaceUInt64(const char* name, int32 index, uint64 value);
	status_t ReplaceBool(const char* name, bool value);
	status_t ReplaceBool(const char* name, int32 index, bool value);
	status_t ReplaceFloat(const char* name, float value);
	status_t ReplaceFloat(const char* name, int32 index, float value);
	status_t ReplaceDouble(const char* name, double value);
	status_t ReplaceDouble(const char* name, int32 index, double value);
	status_t ReplaceColor(const char* name, rgb_color value);
	status_t ReplaceColor(const char* name, int32 index, rgb_color value);
	status_t ReplacePointer(const char* name, const void* pointer);
	status_t ReplacePointer(const char* name, int32 index, const void* pointer);
	status_t ReplaceMessenger(const char* name, BMessenger messenger);
	status_t ReplaceMessenger(const char* name, int32 index,
		BMessenger messenger);
	status_t ReplaceRef(const char* name, const entry_ref* ref);
	status_t ReplaceRef(const char* name, int32 index, const entry_ref* ref);
	status_t ReplaceNodeRef(const char* name, const node_ref* ref);
	status_t ReplaceNodeRef(const char* name, int32 index, const node_ref* ref);
	status_t ReplaceMessage(const char* name, const BMessage* message);
	status_t ReplaceMessage(const char* name, int32 index,
		const BMessage* message);
	status_t ReplaceData(const char* name, type_code type, const void* data,
		ssize_t numBytes);
	status_t ReplaceData(const char* name, type_code type, int32 index,
		const void* data, ssize_t numBytes);

	bool HasSameData(const BMessage& other, bool ignoreFieldOrder = true,
		bool deep = false) const;
	// Index 2 asks for at least three values; the default type accepts a field of whatever type.
	bool HasData(const char* name, type_code type = B_ANY_TYPE,
		int32 index = 0) const;
	bool HasString(const char* name, int32 index = 0) const;
	bool HasInt32(const char* name, int32 index = 0) const;
	bool HasInt64(const char* name, int32 index = 0) const;
	bool HasBool(const char* name, int32 index = 0) const;
	bool HasRef(const char* name, int32 index = 0) const;
	bool HasMessage(const char* name, int32 index = 0) const;

	// Conveniences that return a default when the value is absent.
	const char* GetString(const char* name,
		const char* defaultValue = NULL) const;
	// defaultValue has no default here on purpose of overloading: GetString("n", 0) means the call
	// above with a NULL default, not index 0, so an index always needs the third argument.
	const char* GetString(const char* name, int32 index,
		const char* defaultValue) const;
	// The second argument is the default, unlike in FindInt32 below, where it is an index. For a
	// missing "n", GetInt32("n", 1) returns 1, while FindInt32("n", 1) looks for a second value
	// and returns 0.
	int32 GetInt32(const char* name, int32 defaultValue) const;
	int64 GetInt64(const char* name, int64 defaultValue) const;
	bool GetBool(const char* name, bool defaultValue = false) const;
	float GetFloat(const char* name, float defaultValue) const;

	// Compatibility with the kits: FindString(name) and FindInt32(name)
	// returning the value directly (NULL and 0 when absent).
	const char* FindString(const char* name, int32 index = 0) const;
	// A stored 0 and a missing value look the same; use HasInt32 or the overload with a status to
	// tell them apart.
	int32 FindInt32(const char* name, int32 index = 0) const;

private:
	friend class BPrivate::MessagePrivate;

	void _SettleReply();
	// Takes the bytes as an rvalue, so the caller gives up its string and must not rely on its
	// content afterwards.
	status_t _AddValue(const char* name, type_code type, std::string&& value,
		bool fixedSize = true);
	// Hands out a pointer to a const string instead of a copy, so callers can read the bytes but
	// not change them through it.
	status_t _FindValue(const char* name, type_code type, int32 index,
		const std::string** value) const;
	status_t _ReplaceValue(const char* name, type_code type, int32 index,
		std::string&& value);
	// Writes to a string that grows as needed, so unlike the public Flatten it needs no size in
	// advance.
	static status_t _Flatten(const BMessage* message, std::string* flat);

	// Only declared here, which keeps the layout of the state out of the header: its members can
	// change without recompiling the users of BMessage.
	struct Data;
	std::unique_ptr<Data> fData;
};

#endif
