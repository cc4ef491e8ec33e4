// Section and key names as the profile reader matches them: the blanks around a name do not
// count, and ASCII letters match without regard to case, except for the second byte of a
// double-byte character of the ANSI code page, which is compared as it is. Bytes of 0x80 and above
// never fold. The profile reader itself is the system's (Windows) or the layer's (Linux); these are
// the program's own comparisons that must agree with it.
#pragma once

#include <string>
#include <string_view>

// The lead bytes of the double-byte characters of one code page.
struct LeadBytes {
    bool lead[256] = {};
};
// Those of the ANSI code page in use (of this thread's last question).
const LeadBytes& AnsiLeadBytes();

// The profile reader's blanks: tab to carriage return, the old end-of-file byte and the space.
bool IsProfileBlank(unsigned char c);
// The name without the profile reader's blanks around it.
std::string_view TrimProfileName(std::string_view name);

// The name with the letters a to z in capitals, outside double-byte characters: the validator's
// copy of a line, and the form two names are compared in.
std::string UpperName(std::string_view name, const LeadBytes& lead);
void UpperNameInPlace(char* name, size_t length, const LeadBytes& lead);

// The form in which two names that the profile reader takes for one are equal: trimmed, then
// upper-cased as above. For the keys of maps and sets of names.
std::string ProfileNameKey(std::string_view name);
// Whether the profile reader takes the two names for one.
bool SameProfileName(std::string_view a, std::string_view b);

// The section name a header line gives the profile reader: the line (trimmed) starts with "[",
// the last "]" outside double-byte characters closes the name, which is trimmed and ends at a
// zero byte. False when the line is no header for the reader.
bool HeaderName(std::string_view line, std::string_view* name);
