/*
 * Answers questions about a node from its stat data. Each query calls GetStat afresh and keeps
 * nothing, so two calls in a row may differ if the node changed in between. The kind tests and
 * GetNodeRef go through _GetIdentity, while size and time use a template that picks one field.
 */
#include <Statable.h>

#include <Node.h>

namespace {

// One field of the node's stat, into value.
template <typename Value, typename Field>
status_t
get_stat_field(const BStatable& node, Value* value, Field field)
{
	if (value == NULL)
		return B_BAD_VALUE;
	struct stat st;
	status_t status = node.GetStat(&st);
	// On failure the caller's value stays as it was.
	if (status == B_OK)
		*value = field(st);
	return status;
}

} // namespace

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
	// The status must be tested first, since mode is left unset when GetStat fails. A node that
	// cannot be examined therefore counts as no file; the two tests below work alike.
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
	return get_stat_field(*this, size,
		[](const struct stat& st) { return st.st_size; });
}

status_t
BStatable::GetModificationTime(time_t* mtime) const
{
	return get_stat_field(*this, mtime,
		[](const struct stat& st) { return st.st_mtime; });
}
