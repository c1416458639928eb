// What the two stores (statistics, skipped versions) share: a file in the
// data folder holding one root element; the lock that makes each
// read-modify-write of it atomic against the library's other threads; how
// the file is created at load, read (a file that is merely busy is told
// apart from one that does not parse) and replaced.
//
// Between calls a store keeps its entries as plain values, never a DOM
// document (that is a COM object of the thread that made it), together with
// the identity of the file it last read or wrote: the file is parsed again
// only when it is no longer that one, and a change is written from the
// entries, serialised by the store itself (every text was checked on its way
// in), and checked by reading the bytes back.
#pragma once

#include <functional>
#include <string>
#include <vector>
#include <windows.h>

#include "platform/Com.h"
#include "platform/Sync.h"
#include "platform/WideString.h"
#include "platform/XmlDocument.h"

class XmlStore {
public:
    XmlStore(const XmlStore&) = delete;
    XmlStore& operator=(const XmlStore&) = delete;

protected:
    // The file `fileName` in the data folder, with the root `rootName` (a
    // literal that lives as long as the store). Creates the data folder, and
    // the file holding the empty root when it is missing (plain file calls,
    // no COM: this runs while the library is being loaded). An existing
    // file is not touched. Without a data folder the store has no file, and
    // every operation fails.
    XmlStore(const wchar_t* fileName, const wchar_t* rootName);
    ~XmlStore() = default;

    // What the file holds.
    enum class Content {
        Root,         // the store's root, with the store's entries
        Replaceable,  // missing or does not parse: nothing readable is lost by replacing it
        Foreign,      // parses, with another root: another program's file, never replaced by an add
    };

    // Takes a store's entries from the root of a parsed document; null for a
    // file that holds none (Replaceable or Foreign): no entries. A failure
    // leaves the store's own entries unusable.
    using EntryReader = std::function<HRESULT(IXMLDOMNode* root)>;

    // Runs `operation` (which returns an HRESULT) with COM usable on the
    // calling thread for its duration and the store's lock held, so any
    // thread may call a store. The operation takes no other lock.
    template <typename Operation>
    HRESULT Locked(Operation&& operation)
    {
        if (m_path.empty())
            return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
        platform::ScopedComInit com;
        if (!com.Usable())
            return com.Failure();
        platform::ScopedLock hold(m_lock);
        return operation();
    }

    // Lock held: makes the store's entries describe the file as it is now.
    // When the file is still the one last read or written, nothing is read
    // and `take` is not called; otherwise the file is parsed and handed to
    // `take`. S_OK, and what the file holds is ContentLocked(); a failure
    // when the file cannot be read (busy, no access, a document type
    // declared): it must then be left as it is.
    HRESULT RefreshLocked(const EntryReader& take);
    Content ContentLocked() const { return m_content; }

    // Lock held: replaces the file by the store's root holding `body` (the
    // entries' markup, UTF-8), checked by reading it back; the old file stays
    // as it was when any step fails. Once it is written, the file is the one
    // the store knows, holding its root.
    HRESULT WriteLocked(const std::string& body);

    // Parses `markup`, one entry's, under the store's root and hands the
    // root to `take`: the entry as a reading of the file will give it back
    // (the parser's handling of white space included).
    HRESULT ReadBackLocked(const std::string& markup, const EntryReader& take) const;

private:
    platform::CriticalSection m_lock;
    platform::WString m_path;
    const wchar_t* m_rootName;
    // The state of the file last read or written, and what it holds: the
    // store's entries describe it (nothing known at first).
    platform::FileIdentity m_identity;
    Content m_content = Content::Replaceable;
};

// A store of entries of one kind, kept as plain values under the store's
// lock. `Format` gives the entries' markup:
//   static HRESULT Read(IXMLDOMNode* root, std::vector<Entry>& entries);
//     appends the entries below the root, in file order;
//   static void Append(const Entry& entry, std::string& markup);
//     one entry's markup, in UTF-8, its texts checked by the caller.
template <typename Entry, typename Format>
class XmlEntryStore : public XmlStore {
protected:
    using XmlStore::XmlStore;

    // Lock held: m_entries as the file holds them now.
    HRESULT RefreshEntriesLocked()
    {
        return RefreshLocked([this](IXMLDOMNode* root) { return ReadEntries(root, m_entries); });
    }

    // Lock held: writes the file holding `entries` (m_entries unchanged).
    HRESULT WriteEntriesLocked(const std::vector<Entry>& entries)
    {
        std::string body;
        for (const Entry& entry : entries)
            Format::Append(entry, body);
        return WriteLocked(body);
    }

    // Lock held: appends `entry`, kept as a reading of the file will give it
    // back, and writes the file. A missing or unparsable file is replaced by
    // one holding just this entry (`replaced` then true). A file that cannot
    // be read, or another program's, is left as it is and the call fails;
    // m_entries then still describe the file.
    HRESULT AppendLocked(const Entry& entry, bool& replaced)
    {
        HRESULT hr = RefreshEntriesLocked();
        if (FAILED(hr))
            return hr;  // busy or not readable: never overwritten
        if (ContentLocked() == Content::Foreign)
            return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);  // another program's file
        std::string markup;
        Format::Append(entry, markup);
        std::vector<Entry> added;
        if (FAILED(hr = ReadBackLocked(markup, [&](IXMLDOMNode* root) { return ReadEntries(root, added); })))
            return hr;
        if (added.size() != 1)
            return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
        replaced = ContentLocked() == Content::Replaceable;
        m_entries.push_back(std::move(added.front()));
        if (FAILED(hr = WriteEntriesLocked(m_entries)))
            m_entries.pop_back();  // the file is as it was
        return hr;
    }

    // Lock held: empties the file, unless it cannot be read (busy, no
    // access, a document type declared): it is then left as it is.
    HRESULT ClearEntriesLocked()
    {
        HRESULT hr = RefreshEntriesLocked();
        if (SUCCEEDED(hr))
            hr = WriteEntriesLocked({});
        if (SUCCEEDED(hr))
            m_entries.clear();
        return hr;
    }

    // The entries the file holds, as the store last read or wrote it; under
    // the store's lock.
    std::vector<Entry> m_entries;

private:
    // The entries below `root`; none for a file without the store's root.
    static HRESULT ReadEntries(IXMLDOMNode* root, std::vector<Entry>& entries)
    {
        entries.clear();
        return root ? Format::Read(root, entries) : S_OK;
    }
};
