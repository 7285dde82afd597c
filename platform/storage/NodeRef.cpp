/*
 * Compares device and inode number as one pair, so that a node_ref can key an ordered map; a
 * default-constructed one holds -1 in both.
 */
#include <Node.h>

node_ref::node_ref() :
	device(-1),
	node(-1)
{
}

node_ref::node_ref(dev_t dev, ino_t ino) :
	device(dev),
	node(ino)
{
}

node_ref::node_ref(const node_ref& other) :
	device(other.device),
	node(other.node)
{
}

bool
node_ref::operator==(const node_ref& other) const
{
	return device == other.device && node == other.node;
}

bool
node_ref::operator!=(const node_ref& other) const
{
	return !(*this == other);
}

bool
node_ref::operator<(const node_ref& other) const
{
	// The device decides first: (1, 9) sorts before (2, 3).
	if (device != other.device)
		return device < other.device;
	return node < other.node;
}

node_ref&
node_ref::operator=(const node_ref& other)
{
	device = other.device;
	node = other.node;
	return *this;
}
