#include "engine/stores/XmlStore.h"

#include "platform/Handle.h"
#include "engine/settings/DataFolder.h"

using platform::ComPtr;
using platform::FileIdentity;
using platform::UniqueHandle;
using platform::WString;
using platform::XmlDocument;
using platform::XmlFileState;

namespace {

// The store's document: the declaration, then the root holding `body`.
std::string DocumentBytes(const wchar_t* rootName, const std::string& body)
{
    const std::string root = platform::WideToUtf8(rootName);
    if (body.empty())
        return platform::kXmlDeclaration + ("<" + root + "/>\r\n");
    return platform::kXmlDeclaration + ("<" + root + ">\r\n") + body + "</" + root + ">\r\n";
}

// Creates the file with `bytes` when it does not exist (CREATE_NEW). An
// existing file, whatever its state, is never touched.
void CreateFileIfMissing(const WString& path, const std::string& bytes)
{
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return;  // it exists (or cannot be made): left as it is
    const DWORD size = static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    const bool complete = WriteFile(file.Get(), bytes.data(), size, &written, nullptr) && written == size;
    file.Reset();
    if (!complete)
        DeleteFileW(path.c_str());  // our own partial file: better none than a broken one
}

}  // namespace

XmlStore::XmlStore(const wchar_t* fileName, const wchar_t* rootName)
    : m_path(DataFilePath(fileName)), m_rootName(rootName)
{
    if (!m_path.empty())
        CreateFileIfMissing(m_path, DocumentBytes(rootName, std::string()));
}

HRESULT XmlStore::RefreshLocked(const EntryReader& take)
{
    XmlDocument doc;  // created only when the file must be parsed
    HRESULT error = S_OK;
    FileIdentity identity = m_identity;
    const XmlFileState state = doc.LoadFileIfChanged(m_path, identity, &error);
    if (state == XmlFileState::Unchanged)
        return S_OK;
    // Known again only once the store's entries describe the file as it is.
    m_identity = FileIdentity();
    ComPtr<IXMLDOMNode> root;
    HRESULT hr = S_OK;
    switch (state) {
    case XmlFileState::Unchanged:
    case XmlFileState::Unreadable:
        return FAILED(error) ? error : E_FAIL;
    case XmlFileState::Missing:
    case XmlFileState::Malformed:
        m_content = Content::Replaceable;
        break;
    case XmlFileState::Loaded:
        if (FAILED(hr = XmlDocument::FirstElementChild(doc.Root(), m_rootName, root)))
            return hr;
        m_content = hr == S_OK ? Content::Root : Content::Foreign;
        break;
    }
    if (FAILED(hr = take(m_content == Content::Root ? root.Get() : nullptr)))
        return hr;
    m_identity = identity;
    return S_OK;
}

HRESULT XmlStore::WriteLocked(const std::string& body)
{
    FileIdentity written;
    const HRESULT hr =
        platform::ReplaceFileWith(m_path, DocumentBytes(m_rootName, body), platform::WrittenCheck::SameBytes, &written);
    if (FAILED(hr))
        return hr;
    m_identity = written;
    m_content = Content::Root;
    return S_OK;
}

HRESULT XmlStore::ReadBackLocked(const std::string& markup, const EntryReader& take) const
{
    XmlDocument doc;
    ComPtr<IXMLDOMNode> root;
    HRESULT hr = doc.Create();
    if (SUCCEEDED(hr))
        hr = doc.LoadBytes(DocumentBytes(m_rootName, markup));
    if (hr == S_OK)
        hr = XmlDocument::FirstElementChild(doc.Root(), m_rootName, root);
    if (hr != S_OK)
        return FAILED(hr) ? hr : HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
    return take(root.Get());
}
