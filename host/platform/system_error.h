// The system's own words for its errors.
#pragma once

// A short text for a system error ("file not found", "access denied"): on
// Windows for an error code or HRESULT, from the system's message table
// ("error 0x...." when it has none); natively for an errno value. Valid until
// the next call.
const char* DescribeSystemError(unsigned long code);
