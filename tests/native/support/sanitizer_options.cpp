// Under AddressSanitizer a request for more memory than exists is a failed
// allocation (null), as it is without it: the code under test handles that.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
