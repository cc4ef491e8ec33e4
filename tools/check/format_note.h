// Notes on the format errors of the launcher's checks (codes 105 to 109): which field of a value
// fails its type list, and why, in words such as "9 fields where 8 are expected".
#pragma once

#include <string>

// The note for a key line whose value gives the error code: key is the line's key (any case),
// value the text after its first "=" as the file holds it. The words come from the walk of the
// key's type list (format/type_walk.h), in [Main] or in an item section, whichever gives that
// code; "" for a key that has neither.
std::string FormatNote(const std::string& key, const std::string& value, int code);
