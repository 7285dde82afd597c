/*
 * Stores and finds the file type, icons and preferred application of a BNode, using that node's
 * attributes. The setters write one attribute, or remove it when given NULL. GetType falls back
 * from the platform's attribute to a second one and then to a guess, and GetTrackerIcon from the
 * node's own icon to the icon of that type. The BNode is borrowed: it has to outlive this object's
 * use of it and is never deleted here.
 */
#include <NodeInfo.h>

#include <Bitmap.h>
#include <Node.h>

#include "storage/MimeIconImage.h"
#include "storage/MimeSniffer.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const kTypeAttribute = "BEOS:TYPE";
// BNode prefixes names with "user.", so this is the extended attribute user.mime_type that other
// Linux desktop software uses too. It is read here but never written.
const char* const kDesktopTypeAttribute = "mime_type";
const char* const kPreferredAppAttribute = "BEOS:PREF_APP";
const char* const kMiniIconAttribute = "BEOS:M:STD_ICON";
const char* const kLargeIconAttribute = "BEOS:L:STD_ICON";

// What the node learned when it was opened, for guessing from its kind,
// name and content; BNode keeps it for the platform's own use.
class NodeDescriptor : public BNode {
public:
	static BPrivate::KnownNode Of(const BNode* node)
	{
		// C++ lets a derived class name its base's protected members only through itself. The
		// pointers made this way still have BNode's type, so they can be applied to a plain BNode
		// without a cast.
		int (BNode::*descriptor)() const = &NodeDescriptor::_Fd;
		bool (BNode::*readable)() const = &NodeDescriptor::_IsReadable;
		mode_t (BNode::*mode)() const = &NodeDescriptor::_Mode;
		const char* (BNode::*leaf)() const = &NodeDescriptor::_Leaf;
		return BPrivate::KnownNode{(node->*descriptor)(), (node->*readable)(),
			(node->*mode)(), (node->*leaf)()};
	}
};

bool
read_type_string(const BNode* node, const char* attribute, std::string* type)
{
	char buffer[B_MIME_TYPE_LENGTH + 1];
	// ReadAttr cuts a longer value to the given length without an error and adds no zero, so the
	// length goes along to type_from_attribute.
	ssize_t length = node->ReadAttr(attribute, B_MIME_STRING_TYPE, 0, buffer,
		sizeof(buffer) - 1);
	if (length <= 0)
		return false;
	return BPrivate::type_from_attribute(buffer, length, type);
}

const char*
icon_attribute(icon_size which, type_code* type)
{
	// type is set only for the two known sizes; callers test the result for NULL before they use
	// it.
	switch (which) {
		case B_MINI_ICON:
			*type = B_MINI_ICON_TYPE;
			return kMiniIconAttribute;
		case B_LARGE_ICON:
			*type = B_LARGE_ICON_TYPE;
			return kLargeIconAttribute;
		default:
			return NULL;
	}
}

// An attribute that is absent already counts as removed.
status_t
remove_attribute(BNode* node, const char* attribute)
{
	status_t status = node->RemoveAttr(attribute);
	return status == B_ENTRY_NOT_FOUND ? B_OK : status;
}

// A valid type string, zero-terminated as type strings are stored on the
// platform; NULL removes the attribute.
status_t
write_type_string(BNode* node, const char* attribute, const char* type)
{
	if (type == NULL)
		return remove_attribute(node, attribute);
	if (!BMimeType::IsValid(type))
		return B_BAD_VALUE;
	// The count includes the zero: "text/plain" has 10 characters and is stored as 11 bytes.
	ssize_t written = node->WriteAttr(attribute, B_MIME_STRING_TYPE, 0, type,
		strlen(type) + 1);
	return written < 0 ? (status_t)written : B_OK;
}

} // namespace


BNodeInfo::BNodeInfo() :
	fNode(NULL),
	fInitStatus(B_NO_INIT)
{
}


BNodeInfo::BNodeInfo(BNode* node) :
	fNode(NULL),
	fInitStatus(B_NO_INIT)
{
	SetTo(node);
}


BNodeInfo::~BNodeInfo()
{
}


status_t
BNodeInfo::SetTo(BNode* node)
{
	fNode = NULL;
	if (node == NULL || node->InitCheck() != B_OK) {
		fInitStatus = B_BAD_VALUE;
		return fInitStatus;
	}
	fNode = node;
	fInitStatus = B_OK;
	return B_OK;
}


status_t
BNodeInfo::InitCheck() const
{
	return fInitStatus;
}


status_t
BNodeInfo::GetType(char* type) const
{
	if (fInitStatus != B_OK)
		return B_NO_INIT;
	if (type == NULL)
		return B_BAD_VALUE;
	std::string found;
	if (!read_type_string(fNode, kTypeAttribute, &found)
		&& !read_type_string(fNode, kDesktopTypeAttribute, &found)) {
		status_t status = BPrivate::guess_known_node_type(NodeDescriptor::Of(
															  fNode),
			&found);
		if (status != B_OK)
			return status;
	}
	BPrivate::copy_type_string(found, type);
	return B_OK;
}


status_t
BNodeInfo::SetType(const char* type)
{
	if (fInitStatus != B_OK)
		return B_NO_INIT;
	return write_type_string(fNode, kTypeAttribute, type);
}


status_t
BNodeInfo::GetIcon(BBitmap* icon, icon_size which) const
{
	if (fInitStatus != B_OK)
		return B_NO_INIT;
	type_code code;
	const char* attribute = icon_attribute(which, &code);
	if (attribute == NULL || icon == NULL || icon->InitCheck() != B_OK
		|| icon->Bounds() != BRect(0, 0, which - 1, which - 1))
		return B_BAD_VALUE;
	// One byte a pixel: 256 bytes for the mini icon, 1024 for the large one.
	std::vector<uint8> pixels((size_t)which * which);
	ssize_t length = fNode->ReadAttr(attribute, code, 0, pixels.data(),
		pixels.size());
	if (length < 0)
		return (status_t)length;
	// A value of 200 bytes for a mini icon ends here; one of 300 comes back from ReadAttr cut to
	// 256 and passes.
	if ((size_t)length != pixels.size())
		return B_BAD_DATA;
	return icon->ImportBits(pixels.data(), length, which, 0, B_CMAP8);
}


status_t
BNodeInfo::SetIcon(const BBitmap* icon, icon_size which)
{
	if (fInitStatus != B_OK)
		return B_NO_INIT;
	type_code code;
	const char* attribute = icon_attribute(which, &code);
	if (attribute == NULL)
		return B_BAD_VALUE;
	if (icon == NULL)
		return remove_attribute(fNode, attribute);
	std::vector<uint8> pixels;
	status_t status = BPrivate::packed_icon_pixels(icon, which, &pixels);
	if (status != B_OK)
		return status;
	ssize_t written = fNode->WriteAttr(attribute, code, 0, pixels.data(),
		pixels.size());
	return written < 0 ? (status_t)written : B_OK;
}


status_t
BNodeInfo::GetTrackerIcon(BBitmap* icon, icon_size which) const
{
	// Any failure leads on to the type's icon, even that of a bad bitmap, which BMimeType::GetIcon
	// tests again.
	if (GetIcon(icon, which) == B_OK)
		return B_OK;
	char type[B_MIME_TYPE_LENGTH];
	status_t status = GetType(type);
	if (status != B_OK)
		return status;
	return BMimeType(type).GetIcon(icon, which);
}


status_t
BNodeInfo::GetPreferredApp(char* signature, app_verb verb) const
{
	if (fInitStatus != B_OK)
		return B_NO_INIT;
	if (signature == NULL || verb != B_OPEN)
		return B_BAD_VALUE;
	std::string found;
	// An absent, empty or unreadable attribute ends as B_ENTRY_NOT_FOUND; the preference set for
	// the node's type is not looked up here.
	if (!read_type_string(fNode, kPreferredAppAttribute, &found))
		return B_ENTRY_NOT_FOUND;
	BPrivate::copy_type_string(found, signature);
	return B_OK;
}


status_t
BNodeInfo::SetPreferredApp(const char* signature, app_verb verb)
{
	if (fInitStatus != B_OK)
		return B_NO_INIT;
	if (verb != B_OPEN)
		return B_BAD_VALUE;
	// The signature has to pass BMimeType::IsValid; NULL removes the attribute, and removing an
	// absent one still gives B_OK.
	return write_type_string(fNode, kPreferredAppAttribute, signature);
}
