// Every byte of a buffer written to a descriptor.
#pragma once

#include <cstddef>

// Writes all length bytes to fd, going on after a short write and after a
// signal that interrupted one. False when they could not all be written,
// with errno saying why (EIO for a write that took nothing). Uses write()
// alone, so a signal handler may call it.
bool write_all(int fd, const void* bytes, std::size_t length);
