// The 68-byte image of a FieldObject as the field file stores it: every
// number little-endian, the doubles at offsets 2, 10, 18, 26, 34 and 42.
// The image is produced and parsed byte by byte, whatever the host's own
// byte order, and every one of the 68 bytes survives a round trip.
#pragma once

#include <cstdint>

#include "field/field.h"

// Writes the FIELD_RECORD_SIZE bytes of object's image at bytes.
void encode_record(const FieldObject& object, uint8_t* bytes);

// The object whose image stands in the FIELD_RECORD_SIZE bytes at bytes.
// Nothing in it is checked: any kind and any values are taken as they are.
FieldObject decode_record(const uint8_t* bytes);
