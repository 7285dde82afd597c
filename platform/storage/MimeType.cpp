/*
 * Implements a checked MIME type string and passes its icon and preferred application to and from
 * the type database. SetTo decides validity once and records it in fInitStatus, which the other
 * methods consult directly or through Type(), NULL for an unset object. Icons cross to the
 * database as packed colour map indices, one byte per pixel.
 */
#include <MimeType.h>

#include <Bitmap.h>

#include "storage/MimeDatabase.h"
#include "storage/MimeIconImage.h"
#include "storage/MimeSniffer.h"

#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace {

// The bytes RFC 2045 keeps out of a type token, besides controls and space.
bool
is_token_byte(char c)
{
	// Bytes from 0x80 up are refused either way: a signed char makes them negative, an unsigned
	// one leaves them above 0x7f.
	if (c <= ' ' || c >= 0x7f)
		return false;
	// strchr would also match a terminator, but the test above has already refused zero.
	return strchr("()<>@,;:\\\"[]?=/", c) == NULL;
}

bool
is_icon_size(const BBitmap* icon, icon_size which)
{
	// BRect bounds are inclusive, so a 32 pixel icon spans 0 to 31.
	return icon != NULL && icon->InitCheck() == B_OK
		&& icon->Bounds() == BRect(0, 0, which - 1, which - 1);
}

} // namespace


BMimeType::BMimeType() :
	fInitStatus(B_NO_INIT)
{
}


BMimeType::BMimeType(const char* mimeType) :
	fInitStatus(B_NO_INIT)
{
	SetTo(mimeType);
}


BMimeType::~BMimeType()
{
	Unset();
}


status_t
BMimeType::SetTo(const char* mimeType)
{
	// Checked and copied before the old type goes: mimeType may be it.
	bool valid = IsValid(mimeType);
	std::string copy = valid ? mimeType : "";
	// The old type goes even when the new one is refused, so a failed call leaves the object
	// unset.
	Unset();
	if (!valid)
		return fInitStatus = B_BAD_VALUE;
	fType = copy;
	return fInitStatus = B_OK;
}


void
BMimeType::Unset()
{
	fType.clear();
	fInitStatus = B_NO_INIT;
}


status_t
BMimeType::InitCheck() const
{
	return fInitStatus;
}


const char*
BMimeType::Type() const
{
	return fInitStatus == B_OK ? fType.c_str() : NULL;
}


bool
BMimeType::IsValid() const
{
	return fInitStatus == B_OK;
}


bool
BMimeType::IsSupertypeOnly() const
{
	return Type() != NULL && strchr(Type(), '/') == NULL;
}


status_t
BMimeType::GetSupertype(BMimeType* supertype) const
{
	if (supertype == NULL)
		return B_BAD_VALUE;
	// Cleared first, so that no failure below leaves an old type in the result.
	supertype->Unset();
	if (fInitStatus != B_OK)
		return B_NO_INIT;
	const char* slash = strchr(Type(), '/');
	if (slash == NULL)
		return B_BAD_VALUE;
	// For "text/plain" the slash is at offset 4, which gives "text".
	std::string super(Type(), slash - Type());
	return supertype->SetTo(super.c_str());
}


// "text" contains "text/plain" and itself; "text/plain" contains only itself, compared without
// regard to case.
bool
BMimeType::Contains(const BMimeType* type) const
{
	if (type == NULL || !IsValid() || !type->IsValid())
		return false;
	if (*this == *type)
		return true;
	if (!IsSupertypeOnly())
		return false;
	BMimeType super;
	return type->GetSupertype(&super) == B_OK && *this == super;
}


bool
BMimeType::operator==(const BMimeType& type) const
{
	// Two unset objects are equal, as both pointers are NULL; an unset one never equals a set one.
	if (Type() == NULL || type.Type() == NULL)
		return Type() == type.Type();
	return strcasecmp(Type(), type.Type()) == 0;
}


bool
BMimeType::operator==(const char* type) const
{
	if (Type() == NULL || type == NULL)
		return Type() == NULL && type == NULL;
	return strcasecmp(Type(), type) == 0;
}


status_t
BMimeType::GetIcon(BBitmap* icon, icon_size which) const
{
	if (fInitStatus != B_OK)
		return B_NO_INIT;
	if (!is_icon_size(icon, which))
		return B_BAD_VALUE;
	std::vector<uint8> pixels;
	status_t status = BPrivate::MimeDatabase::GetIcon(Type(), which, &pixels);
	if (status != B_OK)
		return status;
	// The rows are packed, so the row length equals the icon size in bytes.
	status = icon->ImportBits(pixels.data(), (int32)pixels.size(), which, 0,
		B_CMAP8);
	if (status == B_OK)
		BPrivate::attach_type_icon_detail(icon, Type(), which);
	return status;
}


status_t
BMimeType::SetIcon(const BBitmap* icon, icon_size which)
{
	if (fInitStatus != B_OK)
		return B_NO_INIT;
	// Tested before the NULL icon, so an unknown size is refused in that case too.
	if (which != B_MINI_ICON && which != B_LARGE_ICON)
		return B_BAD_VALUE;
	if (icon == NULL)
		return BPrivate::MimeDatabase::SetIcon(Type(), which, NULL);
	std::vector<uint8> pixels;
	status_t status = BPrivate::packed_icon_pixels(icon, which, &pixels);
	if (status != B_OK)
		return status;
	return BPrivate::MimeDatabase::SetIcon(Type(), which, &pixels);
}


status_t
BMimeType::GetPreferredApp(char* signature, app_verb verb) const
{
	if (fInitStatus != B_OK)
		return B_NO_INIT;
	if (signature == NULL || verb != B_OPEN)
		return B_BAD_VALUE;
	std::string found;
	status_t status = BPrivate::MimeDatabase::GetPreferredApp(Type(), &found);
	if (status != B_OK)
		return status;
	// The caller's buffer must hold B_MIME_TYPE_LENGTH bytes; a longer signature is cut to fit.
	BPrivate::copy_type_string(found, signature);
	return B_OK;
}


status_t
BMimeType::SetPreferredApp(const char* signature, app_verb verb)
{
	if (fInitStatus != B_OK)
		return B_NO_INIT;
	if (verb != B_OPEN)
		return B_BAD_VALUE;
	return BPrivate::MimeDatabase::SetPreferredApp(Type(), signature);
}


bool
BMimeType::IsValid(const char* mimeType)
{
	if (mimeType == NULL)
		return false;
	size_t length = strlen(mimeType);
	// The limit leaves room for the terminator in a buffer of B_MIME_TYPE_LENGTH bytes.
	if (length == 0 || length >= B_MIME_TYPE_LENGTH)
		return false;
	const char* slash = strchr(mimeType, '/');
	if (slash != NULL) {
		// Refuses "/plain", "text/" and "a/b/c"; a type without a slash is a valid supertype.
		if (slash == mimeType || slash[1] == '\0'
			|| strchr(slash + 1, '/') != NULL)
			return false;
	}
	for (const char* c = mimeType; *c != '\0'; c++) {
		// '/' is itself a reserved byte, so the one permitted slash is exempted by its position.
		if (c != slash && !is_token_byte(*c))
			return false;
	}
	return true;
}
