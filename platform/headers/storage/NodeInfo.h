#ifndef _NODE_INFO_H
#define _NODE_INFO_H

#include <MimeType.h>

class BBitmap;
class BNode;

// The type information of one node: its MIME type ("BEOS:TYPE"), its own
// icons ("BEOS:M:STD_ICON", "BEOS:L:STD_ICON") and its preferred application
// ("BEOS:PREF_APP").
//
// GetType reads, in this order: the "BEOS:TYPE" attribute, the desktop's
// "user.mime_type" attribute, and last a type guessed for the node: the
// platform's types for folders, symbolic links and executables (a regular
// file with an execute bit that starts with the ELF magic or "#!"), else the
// shared MIME database's guess from the name and the first 4 KiB of content.
class BNodeInfo {
public:
	BNodeInfo();
	BNodeInfo(BNode* node);
	virtual ~BNodeInfo();

	// The node must stay valid while this object uses it.
	status_t SetTo(BNode* node);
	status_t InitCheck() const;

	// type: a buffer of B_MIME_TYPE_LENGTH bytes.
	status_t GetType(char* type) const;
	// Writes "BEOS:TYPE"; NULL removes it.
	status_t SetType(const char* type);

	// The node's own icon; B_ENTRY_NOT_FOUND when it has none.
	status_t GetIcon(BBitmap* icon, icon_size which = B_LARGE_ICON) const;
	status_t SetIcon(const BBitmap* icon, icon_size which = B_LARGE_ICON);
	// The node's own icon, else its type's.
	status_t GetTrackerIcon(BBitmap* icon,
		icon_size which = B_LARGE_ICON) const;

	status_t GetPreferredApp(char* signature, app_verb verb = B_OPEN) const;
	status_t SetPreferredApp(const char* signature, app_verb verb = B_OPEN);

private:
	BNodeInfo(const BNodeInfo&) = delete;
	BNodeInfo& operator=(const BNodeInfo&) = delete;

	BNode* fNode;
	status_t fInitStatus;
};

#endif
