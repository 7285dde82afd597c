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

// BNode follows here (storage kit).

#endif
