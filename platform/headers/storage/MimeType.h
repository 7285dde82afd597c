#ifndef _MIME_TYPE_H
#define _MIME_TYPE_H

#include <Mime.h>

#include <string>

class BBitmap;

// What an application is preferred for.
enum app_verb {
	B_OPEN = 0
};

// The platform's own types.
#define B_APP_MIME_TYPE "application/x-vnd.Be-elfexecutable"
#define B_ELF_APP_MIME_TYPE B_APP_MIME_TYPE
#define B_FILE_MIME_TYPE "application/octet-stream"
#define B_DIRECTORY_MIME_TYPE "application/x-vnd.Be-directory"
#define B_SYMLINK_MIME_TYPE "application/x-vnd.Be-symlink"

// A MIME type string ("supertype/subtype", or a supertype alone) and what the
// type database holds for it: icons and the preferred application.
//
// Lookups read the platform's own store first (what was set through this
// class, in any process), then the desktop's data: the shared MIME database,
// the installed icon themes and the desktop's default applications.
// Type strings compare without regard to case.
class BMimeType {
public:
	BMimeType();
	BMimeType(const char* mimeType);
	virtual ~BMimeType();

	// B_BAD_VALUE for a string that is no valid type; the object is then
	// uninitialised.
	status_t SetTo(const char* mimeType);
	void Unset();
	status_t InitCheck() const;

	// The type as it was set, NULL when uninitialised.
	const char* Type() const;
	bool IsValid() const;
	bool IsSupertypeOnly() const;
	// B_BAD_VALUE for a supertype alone (it has none), B_NO_INIT when
	// uninitialised.
	status_t GetSupertype(BMimeType* supertype) const;
	bool Contains(const BMimeType* type) const;

	bool operator==(const BMimeType& type) const;
	bool operator==(const char* type) const;

	// Fills a bitmap of the icon's size (B_CMAP8, or any colour space the
	// bitmap converts to) with the type's icon. B_ENTRY_NOT_FOUND when the
	// type has none; the bitmap is then left as it was. B_BAD_VALUE for a
	// bitmap of another size.
	status_t GetIcon(BBitmap* icon, icon_size which) const;
	// Stores the icon in the platform's store; NULL removes it.
	status_t SetIcon(const BBitmap* icon, icon_size which);

	// signature: a buffer of B_MIME_TYPE_LENGTH bytes. An application known
	// only to the desktop is named "application/x-vnd.desktop-<desktop id>".
	status_t GetPreferredApp(char* signature, app_verb verb = B_OPEN) const;
	// Stores the preferred application; NULL removes it.
	status_t SetPreferredApp(const char* signature, app_verb verb = B_OPEN);

	static bool IsValid(const char* mimeType);

private:
	BMimeType(const BMimeType&) = delete;
	BMimeType& operator=(const BMimeType&) = delete;

	std::string fType;
	status_t fInitStatus;
};

#endif
