// The control of the library's load and unload test: a DLL built the way the
// library is (the toolchain's win32 thread model, the static runtimes, the
// same options and runtime stand-ins) that holds nothing of the library but a
// global std::wstring and an exception that can be thrown and caught. What a
// load and unload of it leaves behind is the static runtime's own share, the
// floor below which the library cannot go.
#include <string>
#include <windows.h>

namespace {

std::wstring g_text(L"a text longer than the short-string buffer of std::wstring");

}  // namespace

// Returns the global text's length; with `fail` set, throws and catches
// first (a load that threw leaves more behind than one that did not).
extern "C" __declspec(dllexport) int WINAPI RuntimeFloor_Touch(int fail)
{
    try {
        if (fail)
            throw fail;
    } catch (int) {
    }
    return static_cast<int>(g_text.size());
}
