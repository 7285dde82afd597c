#include <Node.h>

#include <Directory.h>
#include <Entry.h>
#include <String.h>
#include <TypeConstants.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <linux/limits.h>
#include <memory>
#include <unordered_map>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "FolderRegistry.h"
#include "PathStatusMemo.h"
#include "StorageUtils.h"
#include "support/MutexLocker.h"

using namespace BPrivate;

// Attribute "X" is the extended attribute "user.X", its bytes as written.
// Its type code lives beside it in "user.tuckbox.t.X" as four bytes, most
// significant first (so 'BBMP' reads "BBMP" in other tools). Value without
// a type (written by another program) reads as B_RAW_TYPE. The companions
// are hidden from the attribute listing, and names in their namespace are
// refused, as are names too long to leave room for a companion within the
// 255 bytes an extended attribute's name may have.
struct BNode::AttrList {
	std::vector<std::string> names;
	size_t next = 0;
};

namespace {

const char* const kUserPrefix = "user.";
const char* const kOwnNamespace = "tuckbox.";
const char* const kTypePrefix = "user.tuckbox.t.";
const size_t kMaxAttrNameLength = 255 - 15;
const size_t kMaxAttrSize = XATTR_SIZE_MAX;

status_t
check_attr_name(const char* name)
{
	if (name == NULL || name[0] == '\0')
		return B_BAD_VALUE;
	if (strlen(name) > kMaxAttrNameLength)
		return B_NAME_TOO_LONG;
	if (strncmp(name, kOwnNamespace, strlen(kOwnNamespace)) == 0)
		return B_NOT_ALLOWED;
	return B_OK;
}

// Linux keeps no user attributes on symbolic links; a node that is a link
// itself says so plainly instead of failing with a permission error.
status_t
check_attr_node(mode_t mode, status_t initStatus)
{
	if (initStatus != B_OK)
		return initStatus;
	if (S_ISLNK(mode))
		return B_NOT_SUPPORTED;
	return B_OK;
}

// What every call on one attribute checks first: the node, then the name.
status_t
check_attr(mode_t mode, status_t initStatus, const char* name)
{
	status_t status = check_attr_node(mode, initStatus);
	return status == B_OK ? check_attr_name(name) : status;
}

// A part of a value to write or read.
status_t
check_attr_range(off_t offset, const void* buffer, size_t length)
{
	return offset < 0 || (buffer == NULL && length > 0) ? B_BAD_VALUE : B_OK;
}

std::string
value_name(const char* name)
{
	return kUserPrefix + std::string(name);
}

std::string
type_name(const char* name)
{
	return kTypePrefix + std::string(name);
}

// Reaches a node's extended attributes: through its descriptor when that is
// a real one, else through its /proc name (O_PATH descriptors take no
// f*xattr calls, and path lookups under /proc cost several times more).
class AttrTarget {
public:
	AttrTarget(int fd, bool readable) :
		fFd(fd),
		fReadable(readable)
	{
		if (!readable)
			fPath = proc_path_for_fd(fd);
	}

	ssize_t Get(const std::string& name, void* buffer, size_t size) const
	{
		if (fReadable)
			return fgetxattr(fFd, name.c_str(), buffer, size);
		return getxattr(fPath.c_str(), name.c_str(), buffer, size);
	}

	int Set(const std::string& name, const void* value, size_t size) const
	{
		if (fReadable)
			return fsetxattr(fFd, name.c_str(), value, size, 0);
		return setxattr(fPath.c_str(), name.c_str(), value, size, 0);
	}

	int Remove(const std::string& name) const
	{
		if (fReadable)
			return fremovexattr(fFd, name.c_str());
		return removexattr(fPath.c_str(), name.c_str());
	}

	ssize_t List(char* buffer, size_t size) const
	{
		if (fReadable)
			return flistxattr(fFd, buffer, size);
		return listxattr(fPath.c_str(), buffer, size);
	}

private:
	int fFd;
	bool fReadable;
	std::string fPath;
};

// The whole value of an extended attribute; the size may change between the
// two calls when another program writes it, so the read is retried.
status_t
read_xattr(const AttrTarget& target, const std::string& name,
	std::vector<char>* value)
{
	for (int attempt = 0; attempt < 8; attempt++) {
		ssize_t size = target.Get(name, NULL, 0);
		if (size < 0)
			return status_from_errno();
		value->resize(size);
		if (size == 0)
			return B_OK;
		ssize_t read = target.Get(name, value->data(), size);
		if (read >= 0) {
			value->resize(read);
			return B_OK;
		}
		if (errno != ERANGE)
			return status_from_errno();
	}
	return B_BUSY;
}

bool
read_type(const AttrTarget& target, const char* name, type_code* type)
{
	uint8 bytes[4];
	ssize_t size = target.Get(type_name(name), bytes, sizeof(bytes));
	if (size != (ssize_t)sizeof(bytes))
		return false;
	*type = ((type_code)bytes[0] << 24) | ((type_code)bytes[1] << 16)
		| ((type_code)bytes[2] << 8) | bytes[3];
	return true;
}

int
write_type(const AttrTarget& target, const char* name, type_code type)
{
	uint8 bytes[4] = {(uint8)(type >> 24), (uint8)(type >> 16),
		(uint8)(type >> 8), (uint8)type};
	return target.Set(type_name(name), bytes, sizeof(bytes));
}

} // namespace

namespace BPrivate {

// A node's descriptor, held by a BNode and its copies. A real read-only one
// is shared by every BNode open on that node too: a node opened while
// another is open on it costs only the stat that says what its path names
// now.
class SharedDescriptor {
public:
	SharedDescriptor(FileDescriptor fd, dev_t device, ino_t node) :
		fFd(std::move(fd)),
		fDevice(device),
		fNode(node)
	{
	}

	int Fd() const { return fFd.Get(); }
	dev_t Device() const { return fDevice; }
	ino_t Node() const { return fNode; }

private:
	FileDescriptor fFd;
	dev_t fDevice;
	ino_t fNode;
};

} // namespace BPrivate

namespace {

// The shared descriptors that are open, by node. Never destroyed: nodes may
// still close while the process exits.
class OpenNodes {
public:
	static OpenNodes& Default()
	{
		static OpenNodes* nodes = new OpenNodes;
		return *nodes;
	}

	std::shared_ptr<SharedDescriptor> Find(dev_t device, ino_t node)
	{
		MutexLocker locker(fLock);
		auto found = fOpen.find(Key{device, node});
		return found != fOpen.end() ? found->second.lock()
									: std::shared_ptr<SharedDescriptor>();
	}

	std::shared_ptr<SharedDescriptor> Add(FileDescriptor fd, dev_t device,
		ino_t node)
	{
		Key key = {device, node};
		std::shared_ptr<SharedDescriptor> shared(new SharedDescriptor(std::move(
																		  fd),
													 device, node),
			[this, key](SharedDescriptor* descriptor) {
				_Remove(key);
				delete descriptor;
			});
		MutexLocker locker(fLock);
		fOpen[key] = shared;
		return shared;
	}

private:
	typedef NodeKey Key;

	// Another descriptor may have taken the place meanwhile.
	void _Remove(const Key& key)
	{
		MutexLocker locker(fLock);
		auto found = fOpen.find(key);
		if (found != fOpen.end() && found->second.expired())
			fOpen.erase(found);
	}

	Mutex fLock;
	std::unordered_map<Key, std::weak_ptr<SharedDescriptor>, NodeKeyHash>
		fOpen GUARDED_BY(fLock);
};

// A descriptor only this node and its copies hold.
std::shared_ptr<SharedDescriptor>
own_descriptor(FileDescriptor fd, const struct stat& st)
{
	return std::make_shared<SharedDescriptor>(std::move(fd), st.st_dev,
		st.st_ino);
}

// The last component of path; NULL when it ends in a slash.
const char*
leaf_of(const char* path)
{
	const char* slash = strrchr(path, '/');
	const char* leaf = slash != NULL ? slash + 1 : path;
	return leaf[0] != '\0' ? leaf : NULL;
}

} // namespace

// #pragma mark - BNode

BNode::BNode() :
	fReadable(false),
	fMode(0),
	fDevice(-1),
	fNode(-1),
	fTraverse(false),
	fCStatus(B_NO_INIT)
{
}

BNode::BNode(const entry_ref* ref) :
	BNode()
{
	SetTo(ref);
}

BNode::BNode(const BEntry* entry) :
	BNode()
{
	SetTo(entry);
}

BNode::BNode(const char* path) :
	BNode()
{
	SetTo(path);
}

BNode::BNode(const BDirectory* dir, const char* path) :
	BNode()
{
	SetTo(dir, path);
}

BNode::BNode(const BNode& node) :
	BNode()
{
	*this = node;
}

BNode::~BNode()
{
	Unset();
}

status_t
BNode::InitCheck() const
{
	return fCStatus;
}

status_t
BNode::GetStat(struct stat* st) const
{
	if (fCStatus != B_OK)
		return fCStatus;
	if (st == NULL)
		return B_BAD_VALUE;
	if (fstat(_Fd(), st) != 0)
		return status_from_errno();
	return B_OK;
}

int
BNode::_Fd() const
{
	return fDescriptor ? fDescriptor->Fd() : -1;
}

status_t
BNode::_SetToFd(int fd)
{
	Unset();
	FileDescriptor node(fd);
	if (!node.IsValid())
		return fCStatus = status_from_errno();
	struct stat st;
	if (fstat(node.Get(), &st) != 0)
		return fCStatus = status_from_errno();
	return _Learn(own_descriptor(std::move(node), st), false, st, NULL);
}

// Keeps descriptor, and what cannot change while it is open.
status_t
BNode::_Learn(std::shared_ptr<SharedDescriptor> descriptor, bool readable,
	const struct stat& st, const char* leaf)
{
	fDescriptor = std::move(descriptor);
	fReadable = readable;
	fMode = st.st_mode;
	fDevice = st.st_dev;
	fNode = st.st_ino;
	if (leaf != NULL)
		fLeaf = leaf;
	// A folder met is a folder refs may name (and a watch may start from).
	if (S_ISDIR(st.st_mode))
		FolderRegistry::Default().Register(_Fd(), st);
	return fCStatus = B_OK;
}

status_t
BNode::_GetIdentity(node_ref* ref, mode_t* mode) const
{
	if (fCStatus != B_OK)
		return fCStatus;
	*ref = node_ref(fDevice, fNode);
	*mode = fMode;
	return B_OK;
}

status_t
BNode::SetTo(const entry_ref* ref)
{
	Unset();
	// "." names the folder itself, which is_leaf_name lets through.
	if (ref == NULL || !is_leaf_name(ref->name))
		return fCStatus = B_BAD_VALUE;
	FolderHandle folder;
	status_t status = FolderRegistry::Default().Acquire(ref->device,
		ref->directory, &folder);
	if (status != B_OK)
		return fCStatus = status;
	return _SetTo(folder->Fd(), ref->name);
}

status_t
BNode::SetTo(const BEntry* entry)
{
	Unset();
	if (entry == NULL)
		return fCStatus = B_BAD_VALUE;
	if (entry->InitCheck() != B_OK)
		return fCStatus = entry->InitCheck();
	return _SetTo(entry->_FolderFd(), entry->fName.c_str());
}

status_t
BNode::SetTo(const char* path)
{
	Unset();
	if (path == NULL || path[0] == '\0')
		return fCStatus = B_BAD_VALUE;
	return _SetTo(AT_FDCWD, path);
}

status_t
BNode::SetTo(const BDirectory* dir, const char* path)
{
	Unset();
	if (path == NULL || path[0] == '\0')
		return fCStatus = B_BAD_VALUE;
	if (path[0] == '/')
		return SetTo(path);
	if (dir == NULL || dir->InitCheck() != B_OK)
		return fCStatus = B_BAD_VALUE;
	return _SetTo(dir->_Fd(), path);
}

// Regular files and folders are opened for reading, so that attributes and
// content are read through the descriptor itself; anything else (devices,
// pipes, sockets, links) is only ever reached through an O_PATH descriptor,
// never opened. The kind is learned first; a node swapped in between is
// noticed by its identity and reached the safe way.
status_t
BNode::_SetTo(int folderFd, const char* path)
{
	int follow = fTraverse ? 0 : O_NOFOLLOW;
	// An absolute path met again within one message costs nothing.
	bool byPath = folderFd == AT_FDCWD;
	struct stat st;
	int looked = byPath
		? PathStatusMemo::Stat(path, fTraverse, &st)
		: fstatat(folderFd, path, &st, fTraverse ? 0 : AT_SYMLINK_NOFOLLOW);
	if (looked != 0)
		return fCStatus = status_from_errno();
	const char* leaf = leaf_of(path);

	if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) {
		std::shared_ptr<SharedDescriptor> shared
			= OpenNodes::Default().Find(st.st_dev, st.st_ino);
		if (shared)
			return _Learn(std::move(shared), true, st, leaf);
		int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | follow
			| (S_ISDIR(st.st_mode) ? O_DIRECTORY : 0);
		FileDescriptor file(openat(folderFd, path, flags));
		if (file.IsValid()) {
			struct stat opened;
			if (fstat(file.Get(), &opened) == 0 && opened.st_dev == st.st_dev
				&& opened.st_ino == st.st_ino
				&& (opened.st_mode & S_IFMT) == (st.st_mode & S_IFMT)) {
				if (byPath)
					PathStatusMemo::Remember(path, fTraverse, opened);
				return _Learn(OpenNodes::Default().Add(std::move(file),
								  opened.st_dev, opened.st_ino),
					true, opened, leaf);
			}
		}
	}

	FileDescriptor node(openat(folderFd, path, O_PATH | O_CLOEXEC | follow));
	if (!node.IsValid())
		return fCStatus = status_from_errno();
	if (fstat(node.Get(), &st) != 0)
		return fCStatus = status_from_errno();
	return _Learn(own_descriptor(std::move(node), st), false, st, leaf);
}

status_t
BNode::_Fail(status_t status)
{
	Unset();
	return fCStatus = status;
}

void
BNode::Unset()
{
	fDescriptor.reset();
	fReadable = false;
	fMode = 0;
	fDevice = -1;
	fNode = -1;
	fLeaf.clear();
	fCStatus = B_NO_INIT;
	fAttrs.reset();
}

ssize_t
BNode::WriteAttr(const char* name, type_code type, off_t offset,
	const void* buffer, size_t length)
{
	status_t status = check_attr(fMode, fCStatus, name);
	if (status == B_OK)
		status = check_attr_range(offset, buffer, length);
	if (status != B_OK)
		return status;
	// No Linux file system keeps a larger value; refused before anything
	// is allocated for it.
	if (length > kMaxAttrSize || (uint64)offset > kMaxAttrSize - length)
		return B_FROM_POSIX_ERROR(E2BIG);

	AttrTarget target(_Fd(), fReadable);
	std::string valueName = value_name(name);

	std::vector<char> value;
	if (offset > 0) {
		status = read_xattr(target, valueName, &value);
		if (status != B_OK && status != B_ENTRY_NOT_FOUND)
			return status;
		if (value.size() < (size_t)offset + length)
			value.resize((size_t)offset + length, 0);
		memcpy(value.data() + offset, buffer, length);
	} else
		value.assign((const char*)buffer, (const char*)buffer + length);

	// The type goes first so that a value never stands with a wrong type;
	// if the value then cannot be written, the old type is put back.
	type_code oldType;
	bool hadType = read_type(target, name, &oldType);
	bool typeChanged = !hadType || oldType != type;
	if (typeChanged && write_type(target, name, type) != 0)
		return status_from_errno();

	if (target.Set(valueName, value.data(), value.size()) != 0) {
		status = status_from_errno();
		if (typeChanged) {
			if (hadType)
				write_type(target, name, oldType);
			else
				target.Remove(type_name(name));
		}
		return status;
	}
	return length;
}

ssize_t
BNode::ReadAttr(const char* name, type_code type, off_t offset, void* buffer,
	size_t length) const
{
	status_t status = check_attr(fMode, fCStatus, name);
	if (status == B_OK)
		status = check_attr_range(offset, buffer, length);
	if (status != B_OK)
		return status;

	AttrTarget target(_Fd(), fReadable);
	std::string valueName = value_name(name);

	// Most reads take the whole value into a buffer large enough for it.
	if (offset == 0 && length > 0) {
		ssize_t read = target.Get(valueName, buffer, length);
		if (read >= 0)
			return read;
		if (errno != ERANGE)
			return status_from_errno();
	}

	std::vector<char> value;
	status = read_xattr(target, valueName, &value);
	if (status != B_OK)
		return status;
	if ((size_t)offset >= value.size())
		return 0;
	size_t count = min_c(length, value.size() - (size_t)offset);
	memcpy(buffer, value.data() + offset, count);
	return count;
}

status_t
BNode::RemoveAttr(const char* name)
{
	status_t status = check_attr(fMode, fCStatus, name);
	if (status != B_OK)
		return status;
	AttrTarget target(_Fd(), fReadable);
	if (target.Remove(value_name(name)) != 0)
		return status_from_errno();
	target.Remove(type_name(name));
	return B_OK;
}

status_t
BNode::RenameAttr(const char* oldName, const char* newName)
{
	status_t status = check_attr(fMode, fCStatus, oldName);
	if (status == B_OK)
		status = check_attr_name(newName);
	if (status != B_OK)
		return status;
	if (strcmp(oldName, newName) == 0)
		return B_OK;

	AttrTarget target(_Fd(), fReadable);
	std::vector<char> value;
	status = read_xattr(target, value_name(oldName), &value);
	if (status != B_OK)
		return status;
	type_code type;
	if (!read_type(target, oldName, &type))
		type = B_RAW_TYPE;
	ssize_t written = WriteAttr(newName, type, 0, value.data(), value.size());
	if (written < 0)
		return (status_t)written;
	return RemoveAttr(oldName);
}

status_t
BNode::GetAttrInfo(const char* name, attr_info* info) const
{
	status_t status = check_attr(fMode, fCStatus, name);
	if (status != B_OK)
		return status;
	if (info == NULL)
		return B_BAD_VALUE;
	AttrTarget target(_Fd(), fReadable);
	ssize_t size = target.Get(value_name(name), NULL, 0);
	if (size < 0)
		return status_from_errno();
	if (!read_type(target, name, &info->type))
		info->type = B_RAW_TYPE;
	info->size = size;
	return B_OK;
}

status_t
BNode::GetNextAttrName(char* buffer)
{
	if (buffer == NULL)
		return B_BAD_VALUE;
	status_t status = check_attr_node(fMode, fCStatus);
	if (status != B_OK)
		return status;

	if (fAttrs == NULL) {
		AttrTarget target(_Fd(), fReadable);
		std::vector<char> list;
		for (int attempt = 0;; attempt++) {
			ssize_t size = target.List(NULL, 0);
			if (size < 0)
				return status_from_errno();
			list.resize(size);
			ssize_t read = size > 0 ? target.List(list.data(), size) : 0;
			if (read >= 0) {
				list.resize(read);
				break;
			}
			if (errno != ERANGE || attempt == 8)
				return status_from_errno();
		}
		fAttrs = std::make_unique<AttrList>();
		size_t prefixLength = strlen(kUserPrefix);
		for (size_t start = 0; start < list.size();) {
			std::string name(list.data() + start);
			start += name.size() + 1;
			if (name.compare(0, prefixLength, kUserPrefix) != 0)
				continue;
			name.erase(0, prefixLength);
			if (name.compare(0, strlen(kOwnNamespace), kOwnNamespace) == 0
				|| name.empty() || name.size() >= B_ATTR_NAME_LENGTH)
				continue;
			fAttrs->names.push_back(name);
		}
	}

	if (fAttrs->next >= fAttrs->names.size())
		return B_ENTRY_NOT_FOUND;
	const std::string& name = fAttrs->names[fAttrs->next++];
	memcpy(buffer, name.c_str(), name.size() + 1);
	return B_OK;
}

status_t
BNode::RewindAttrs()
{
	if (fCStatus != B_OK)
		return fCStatus;
	fAttrs.reset();
	return B_OK;
}

status_t
BNode::WriteAttrString(const char* name, const BString* data)
{
	if (data == NULL)
		return B_BAD_VALUE;
	ssize_t written = WriteAttr(name, B_STRING_TYPE, 0, data->String(),
		data->Length() + 1);
	return written < 0 ? (status_t)written : B_OK;
}

status_t
BNode::ReadAttrString(const char* name, BString* result) const
{
	if (result == NULL)
		return B_BAD_VALUE;
	status_t status = check_attr(fMode, fCStatus, name);
	if (status != B_OK)
		return status;
	std::vector<char> value;
	status = read_xattr(AttrTarget(_Fd(), fReadable), value_name(name), &value);
	if (status != B_OK)
		return status;
	size_t length = value.empty() ? 0 : strnlen(value.data(), value.size());
	result->SetTo(value.data(), (int32)length);
	return B_OK;
}

bool
BNode::operator==(const BNode& node) const
{
	if (fCStatus != B_OK || node.fCStatus != B_OK)
		return fCStatus != B_OK && node.fCStatus != B_OK;
	node_ref a, b;
	return GetNodeRef(&a) == B_OK && node.GetNodeRef(&b) == B_OK && a == b;
}

BNode&
BNode::operator=(const BNode& node)
{
	if (this == &node)
		return *this;
	Unset();
	fTraverse = node.fTraverse;
	if (node.fCStatus != B_OK)
		return *this;
	struct stat st = {};
	st.st_mode = node.fMode;
	st.st_dev = node.fDevice;
	st.st_ino = node.fNode;
	_Learn(node.fDescriptor, node.fReadable, st, node._Leaf());
	return *this;
}
