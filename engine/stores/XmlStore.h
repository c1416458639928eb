// What the two stores (statistics, skipped versions) share: a file in the
// data folder holding one root element; the lock that makes each
// read-modify-write of it atomic against the library's other threads; how
// the file is created at load, read (a file that is merely busy is told
// apart from one that does not parse) and replaced.
#pragma once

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

    // What a loaded file holds.
    enum class Content {
        Root,         // the store's root, handed back
        Replaceable,  // missing or does not parse: nothing readable is lost by replacing it
        Foreign,      // parses, with another root: another program's file, never replaced by an add
    };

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

    // Lock held: loads the file into `doc` (created here) and finds its
    // root. S_OK and what it holds; a failure when the file cannot be read
    // (busy, no access, a document type declared): it must then be left as
    // it is.
    HRESULT LoadLocked(platform::XmlDocument& doc, platform::ComPtr<IXMLDOMNode>& root, Content& content);

    // A fresh document (created here): the declaration and the empty root.
    HRESULT NewDocument(platform::XmlDocument& doc, platform::ComPtr<IXMLDOMNode>& root) const;

    // Lock held: replaces the file by `doc`, which must parse back as it was
    // written; the old file stays as it was when any step fails.
    HRESULT SaveLocked(platform::XmlDocument& doc) const;

    // Lock held: replaces the file by the empty root, unless it cannot be
    // read (busy, no access, a document type declared): such a file is left
    // as it is and its reading's failure returned.
    HRESULT ClearLocked();

private:
    platform::CriticalSection m_lock;
    platform::WString m_path;
    const wchar_t* m_rootName;
};
