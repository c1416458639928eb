// What the download tests share: the host's OnDownloadComplete calls
// recorded beside its OnError calls, installers served from the update
// server's dynamic folder, a scratch folder to download into, and a
// download run to its end.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/engine/net/NetFixture.h"
#include "tests/support/InstallerFixtures.h"
#include "engine/download/Download.h"

// A served file's bytes: `size` bytes of a pattern that a shifted or cut
// copy cannot match.
inline std::string PatternBytes(size_t size, unsigned seed = 1)
{
    std::string bytes(size, '\0');
    unsigned value = seed;
    for (char& byte : bytes) {
        value = value * 1103515245u + 12345u;
        byte = static_cast<char>(value >> 16);
    }
    return bytes;
}

struct Completion {
    std::wstring path;
    VARTYPE pathType = VT_EMPTY;
    VARTYPE silentType = VT_EMPTY;
    bool silent = false;
    DWORD threadId = 0;
};

class DownloadFixture : public NetFixture {
protected:
    void SetUp() override
    {
        NetFixture::SetUp();
        CreateDirectoryW((testenv::Env(L"VT_STATE_DIR") + L"\\dyn").c_str(), nullptr);
        CreateDirectoryW((testenv::Env(L"VT_STATE_DIR") + L"\\dyn\\download").c_str(), nullptr);
        Set_OnDownloadComplete(&DownloadFixture::RecordCompletion, this);
    }
    void TearDown() override
    {
        if (auto record = g_lastDownload.Get()) {
            EXPECT_TRUE(record->WaitForEnd(30000)) << "a download was still running";
        }
        ExpectRecordEmpty(g_downloadHandles);
        Set_OnDownloadComplete(nullptr, nullptr);
        NetFixture::TearDown();
    }

    // A file at /d/download/NAME (sub-folders allowed, written with "/").
    // The folder is shared by every download test program that runs at the
    // same time: each serves under names of its own.
    static std::wstring Serve(const std::wstring& name, const std::string& bytes)
    {
        std::wstring relative = name;
        for (wchar_t& c : relative)
            c = c == L'/' ? L'\\' : c;
        std::wstring folder = testenv::Env(L"VT_STATE_DIR") + L"\\dyn\\download";
        for (size_t at = relative.find(L'\\'); at != std::wstring::npos; at = relative.find(L'\\', at + 1))
            CreateDirectoryW((folder + L"\\" + relative.substr(0, at)).c_str(), nullptr);
        testenv::WriteBytes(folder + L"\\" + relative, bytes);
        return L"/d/download/" + name;
    }

    // Starts a download through the export; the record of the download it
    // started, or null when it returned false.
    std::shared_ptr<DownloadRecord> Start(const std::wstring& url, const std::wstring& folder,
                                          bool showProgress = false)
    {
        const auto before = g_lastDownload.Get();
        if (!Update_DownloadV2(testenv::TextVariant(url), testenv::TextVariant(folder), showProgress))
            return nullptr;
        auto record = g_lastDownload.Get();
        EXPECT_NE(before, record) << "a started download has no record of its own";
        return record;
    }

    // Starts a download and waits for its end.
    std::shared_ptr<DownloadRecord> Run(const std::wstring& url, const std::wstring& folder,
                                        bool showProgress = false)
    {
        auto record = Start(url, folder, showProgress);
        EXPECT_NE(nullptr, record) << "Update_DownloadV2 returned false";
        if (record) {
            EXPECT_TRUE(record->WaitForEnd(60000)) << "the download did not end";
        }
        return record;
    }

    std::vector<Completion> Completions()
    {
        platform::ScopedLock hold(m_lock);
        return m_completions;
    }

    // The names of the files in `folder`.
    static std::vector<std::wstring> FilesIn(const std::wstring& folder)
    {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE)
            return names;
        do {
            const std::wstring name = found.cFileName;
            if (name != L"." && name != L"..")
                names.push_back(name);
        } while (FindNextFileW(search, &found));
        FindClose(search);
        std::sort(names.begin(), names.end());
        return names;
    }

    testenv::ScratchFolder scratch{L"download"};

private:
    static void WINAPI RecordCompletion(VARIANT path, VARIANT silent, void* context)
    {
        auto* self = static_cast<DownloadFixture*>(context);
        Completion c;
        c.pathType = path.vt;
        c.silentType = silent.vt;
        if (path.vt == VT_BSTR)
            c.path = platform::FromBstr(path.bstrVal);
        c.silent = silent.vt == VT_BOOL && silent.boolVal == VARIANT_TRUE;
        c.threadId = GetCurrentThreadId();
        VariantClear(&path);  // the host's own copy
        platform::ScopedLock hold(self->m_lock);
        self->m_completions.push_back(c);
    }

    platform::CriticalSection m_lock;
    std::vector<Completion> m_completions;
};

using Names = std::vector<std::wstring>;
