#ifndef _NODE_H
#define _NODE_H

#include <StorageDefs.h>
#include <SupportDefs.h>

// A node named by its device and node number; equal when both parts are.
struct node_ref {
	node_ref();
	node_ref(dev_t device, ino_t node);
	node_ref(const node_ref& other);

	bool operator==(const node_ref& other) const;
	bool operator!=(const node_ref& other) const;
	bool operator<(const node_ref& other) const;
	node_ref& operator=(const node_ref& other);

	dev_t device;
	ino_t node;
};

class BDirectory;
class BEntry;
class BString;
struct entry_ref;

namespace BPrivate {
class SharedDescriptor;
}

#include <Statable.h>
#include <fs_attr.h>

#include <memory>
#include <string>

// A node of the file system, with its attributes. The node is the entry's
// own: a symbolic link at the end of a path is the node, not followed (a
// folder, BDirectory, follows it). Attributes are the node's extended attributes in the "user."
// namespace, their bytes stored as they are; the type code of each is kept
// beside it. Reading does not check the type code: the bytes are given
// whatever type they were written with.
class BNode : public BStatable {
public:
	BNode();
	BNode(const entry_ref* ref);
	BNode(const BEntry* entry);
	BNode(const char* path);
	BNode(const BDirectory* dir, const char* path);
	BNode(const BNode& node);
	virtual ~BNode();

	status_t InitCheck() const;
	virtual status_t GetStat(struct stat* st) const;

	status_t SetTo(const entry_ref* ref);
	status_t SetTo(const BEntry* entry);
	status_t SetTo(const char* path);
	status_t SetTo(const BDirectory* dir, const char* path);
	void Unset();

	// The count of bytes written or read, or a negative status. Writing at
	// offset 0 replaces the whole value; at a larger offset the value is
	// kept around the bytes written (and grown with zeros when needed).
	ssize_t WriteAttr(const char* name, type_code type, off_t offset,
		const void* buffer, size_t length);
	ssize_t ReadAttr(const char* name, type_code type, off_t offset,
		void* buffer, size_t length) const;
	status_t RemoveAttr(const char* name);
	status_t RenameAttr(const char* oldName, const char* newName);
	status_t GetAttrInfo(const char* name, attr_info* info) const;
	// buffer holds at least B_ATTR_NAME_LENGTH bytes; B_ENTRY_NOT_FOUND
	// after the last name.
	status_t GetNextAttrName(char* buffer);
	status_t RewindAttrs();
	status_t WriteAttrString(const char* name, const BString* data);
	status_t ReadAttrString(const char* name, BString* result) const;

	bool operator==(const BNode& node) const;
	bool operator!=(const BNode& node) const { return !(*this == node); }
	BNode& operator=(const BNode& node);

protected:
	// Takes over fd (an O_PATH descriptor of the node).
	status_t _SetToFd(int fd);
	// The node's descriptor, -1 when unset; the node keeps it.
	int _Fd() const;
	// What the node learned when it was opened, which cannot change while
	// it stays open: whether _Fd() is a real read-only descriptor (regular
	// files and folders that may be read), its kind and permission bits as
	// they were then, its identity, its leaf name (NULL when unknown).
	bool _IsReadable() const { return fReadable; }
	mode_t _Mode() const { return fMode; }
	const char* _Leaf() const { return fLeaf.empty() ? NULL : fLeaf.c_str(); }
	// Leaves the node unset with status as its InitCheck.
	status_t _Fail(status_t status);
	// Whether SetTo follows a symbolic link at the end of what it is given.
	void _SetTraverse(bool traverse) { fTraverse = traverse; }

private:
	struct AttrList;

	status_t _SetTo(int folderFd, const char* path);
	status_t _Learn(std::shared_ptr<BPrivate::SharedDescriptor> descriptor,
		bool readable, const struct stat& st, const char* leaf);
	virtual status_t _GetIdentity(node_ref* ref, mode_t* mode) const;

	// The node's descriptor: a real one that other nodes open on the same
	// node share, or an O_PATH one shared only by copies of this node.
	std::shared_ptr<BPrivate::SharedDescriptor> fDescriptor;
	bool fReadable;
	mode_t fMode;
	dev_t fDevice;
	ino_t fNode;
	std::string fLeaf;
	bool fTraverse;
	status_t fCStatus;
	std::unique_ptr<AttrList> fAttrs;
};

#endif
