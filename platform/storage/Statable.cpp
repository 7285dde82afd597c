#include <Statable.h>

#include <Node.h>

BStatable::~BStatable()
{
}

status_t
BStatable::_GetIdentity(node_ref* ref, mode_t* mode) const
{
	struct stat st;
	status_t status = GetStat(&st);
	if (status != B_OK)
		return status;
	*ref = node_ref(st.st_dev, st.st_ino);
	*mode = st.st_mode;
	return B_OK;
}

bool
BStatable::IsFile() const
{
	node_ref ref;
	mode_t mode;
	return _GetIdentity(&ref, &mode) == B_OK && S_ISREG(mode);
}

bool
BStatable::IsDirectory() const
{
	node_ref ref;
	mode_t mode;
	return _GetIdentity(&ref, &mode) == B_OK && S_ISDIR(mode);
}

bool
BStatable::IsSymLink() const
{
	node_ref ref;
	mode_t mode;
	return _GetIdentity(&ref, &mode) == B_OK && S_ISLNK(mode);
}

status_t
BStatable::GetNodeRef(node_ref* ref) const
{
	if (ref == NULL)
		return B_BAD_VALUE;
	mode_t mode;
	return _GetIdentity(ref, &mode);
}

status_t
BStatable::GetSize(off_t* size) const
{
	if (size == NULL)
		return B_BAD_VALUE;
	struct stat st;
	status_t status = GetStat(&st);
	if (status == B_OK)
		*size = st.st_size;
	return status;
}

status_t
BStatable::GetModificationTime(time_t* mtime) const
{
	if (mtime == NULL)
		return B_BAD_VALUE;
	struct stat st;
	status_t status = GetStat(&st);
	if (status == B_OK)
		*mtime = st.st_mtime;
	return status;
}
