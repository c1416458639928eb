// How the skipped-versions store's cost grows with its size: reading and
// adding at n entries and at n/10, and reading the way it once was read (one
// selection per index), which grows with the square of the size.
//   bench_skipped_versions [n]   (default 4000)
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>
#include <windows.h>

#include "platform/Com.h"
#include "platform/XmlDocument.h"
#include "engine/settings/DataFolder.h"
#include "engine/stores/SkippedVersions.h"

using platform::WString;

namespace {

const WString& StorePath()
{
    static const WString path = DataFilePath(L"SkippedVersions.xml");
    return path;
}

void WriteEntries(int count)
{
    std::string bytes = "<?xml version='1.0' encoding='utf-8'?><SkippedVersions>";
    for (int i = 0; i < count; ++i)
        bytes += "<ver>1." + std::to_string(i / 100) + "." + std::to_string(i % 100) + "</ver>";
    bytes += "</SkippedVersions>";
    HANDLE file = CreateFileW(StorePath().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

// The fastest of `runs` runs, in milliseconds.
template <typename Run>
double Milliseconds(Run&& run, int runs = 3)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        best = took.count() < best ? took.count() : best;
    }
    return best;
}

size_t ReadOnePass()
{
    std::vector<WString> versions;
    g_skippedVersions.Read(versions);
    return versions.size();
}

size_t ReadByIndex()
{
    platform::XmlDocument doc;
    if (FAILED(doc.Create()) || doc.LoadFile(StorePath()) != platform::XmlFileState::Loaded)
        return 0;
    size_t count = 0;
    for (;; ++count) {
        platform::ComPtr<IXMLDOMNode> node;
        if (doc.SelectNode(nullptr, L"SkippedVersions/ver[" + std::to_wstring(count) + L"]", node) != S_OK)
            return count;
    }
}

struct Costs {
    double read;
    double add;
};

Costs Measure(int count)
{
    WriteEntries(count);
    Costs costs{};
    costs.read = Milliseconds([] { ReadOnePass(); });
    costs.add = Milliseconds([count] {
        WriteEntries(count);
        g_skippedVersions.Add(L"9.9");
    });
    return costs;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    const int count = argc > 1 ? std::wcstol(argv[1], nullptr, 10) : 4000;
    if (count < 10 || StorePath().empty())
        return 1;
    platform::ScopedComInit com;

    const Costs small = Measure(count / 10);
    const Costs large = Measure(count);
    WriteEntries(count);
    const double byIndex = Milliseconds([] { ReadByIndex(); }, 1);  // seconds at 4,000
    if (ReadOnePass() != static_cast<size_t>(count) || ReadByIndex() != static_cast<size_t>(count))
        return 2;
    DeleteFileW(StorePath().c_str());

    std::printf("%d entries: read %.1f ms, add %.1f ms (at %d: read %.1f ms, add %.1f ms)\n", count, large.read,
                large.add, count / 10, small.read, small.add);
    std::printf("growth for 10 times the entries: read %.1fx, add %.1fx (linear: 10x)\n", large.read / small.read,
                large.add / small.add);
    std::printf("one selection per index: %.1f ms, %.0fx the one-pass read\n", byIndex, byIndex / large.read);
    return 0;
}
