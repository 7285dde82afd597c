/*
 * Gives the kits fixed-width integer names, 32-bit ids and status codes, 64-bit times, and a few
 * small macros.
 */
#ifndef _SUPPORT_DEFS_H
#define _SUPPORT_DEFS_H

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

#include <Errors.h>

typedef int8_t int8;
typedef uint8_t uint8;
typedef int16_t int16;
typedef uint16_t uint16;
typedef int32_t int32;
typedef uint32_t uint32;
typedef int64_t int64;
typedef uint64_t uint64;

typedef int32 status_t;
typedef int64 bigtime_t;
typedef int64 nanotime_t;
typedef uint32 type_code;
typedef uint32 perform_code;

typedef int32 thread_id;
typedef int32 team_id;
typedef int32 port_id;
typedef int32 area_id;
typedef int32 sem_id;
typedef int32 image_id;

// The kits' own names for file system scalars.
typedef ::dev_t dev_t;
typedef ::ino_t ino_t;
typedef ::off_t off_t;

#ifndef NULL
#define NULL nullptr
#endif

// The cast gives the largest 64-bit value the same type as other times.
#define B_INFINITE_TIMEOUT ((bigtime_t)INT64_MAX)

// Evaluates the chosen argument twice, so pass nothing with side effects, such as i++.
#define min_c(a, b) ((a) > (b) ? (b) : (a))
#define max_c(a, b) ((a) > (b) ? (a) : (b))

#endif
