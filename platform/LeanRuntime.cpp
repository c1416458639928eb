// Two pieces of the static C++ runtime replaced by small ones of our own, in
// the library and the launcher only (the test programs keep the runtime's):
// - The throw helpers that the standard strings and containers call
//   (std::__throw_length_error and its kin). The runtime's build
//   std::logic_error and friends, whose message is a copy-on-write string:
//   they bring the runtime's whole copy-on-write and narrow string code into
//   the binary, about 100 KB of a launcher whose own code is 10 KB. Ours throw
//   an exception with the runtime's message as it stands (a format is left
//   unformatted). Only the exception's type differs, and nothing looks at it:
//   every catch of the library and the launcher takes all exceptions alike
//   (platform/ExportBarrier.h).
// - The verbose terminate handler, which prints the exception's demangled type
//   to standard error before it aborts: the demangler and a printf, about
//   60 KB. A host's standard error is seen by nobody; ours only aborts.
// The linker finds these definitions first and then takes none of the
// runtime's objects that hold the originals. Should some part of the runtime
// ever need one that is not defined here, the link fails with duplicate
// definitions instead of growing unnoticed.
#include <bits/functexcept.h>
#include <cstdlib>
#include <exception>
#include <new>
#include <typeinfo>

namespace {

// What the runtime's helpers throw here: the message is one of the runtime's
// string literals, so it is kept as a pointer.
class RuntimeFault : public std::exception {
public:
    explicit RuntimeFault(const char* message) noexcept : m_message(message) {}
    const char* what() const noexcept override { return m_message; }

private:
    const char* m_message;
};

}  // namespace

namespace std {

void __throw_bad_exception() { throw bad_exception(); }
void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_bad_array_new_length() { throw bad_array_new_length(); }
void __throw_bad_cast() { throw bad_cast(); }
void __throw_bad_typeid() { throw bad_typeid(); }
void __throw_logic_error(const char* message) { throw RuntimeFault(message); }
void __throw_domain_error(const char* message) { throw RuntimeFault(message); }
void __throw_invalid_argument(const char* message) { throw RuntimeFault(message); }
void __throw_length_error(const char* message) { throw RuntimeFault(message); }
void __throw_out_of_range(const char* message) { throw RuntimeFault(message); }
void __throw_out_of_range_fmt(const char* format, ...) { throw RuntimeFault(format); }
void __throw_runtime_error(const char* message) { throw RuntimeFault(message); }
void __throw_range_error(const char* message) { throw RuntimeFault(message); }
void __throw_overflow_error(const char* message) { throw RuntimeFault(message); }
void __throw_underflow_error(const char* message) { throw RuntimeFault(message); }

}  // namespace std

namespace __gnu_cxx {

void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx
