#include "engine/stores/SkippedVersions.h"

#include "platform/Com.h"
#include "platform/XmlDocument.h"
#include "engine/settings/DataFolder.h"
#include "engine/stores/StoreFile.h"

using platform::ComPtr;
using platform::ScopedLock;
using platform::WString;
using platform::XmlDocument;

namespace {

const wchar_t kRoot[] = L"SkippedVersions";
// The empty list as the DOM document would write it.
const char kEmptyDocument[] = "<?xml version='1.0' encoding='utf-8'?>\r\n<SkippedVersions/>\r\n";

}  // namespace

CLibSkippedVersions::CLibSkippedVersions()
{
    m_path = DataFilePath(L"SkippedVersions.xml");
    CreateStoreFileIfMissing(m_path, kEmptyDocument);
}

HRESULT CLibSkippedVersions::Load()
{
    m_versions.clear();
    XmlDocument doc;
    HRESULT hr = doc.Create();
    if (FAILED(hr))
        return hr;
    HRESULT error = S_OK;
    switch (LoadStoreFile(m_path, doc, &error)) {
    case StoreFileState::Missing:
    case StoreFileState::Malformed:
        return S_OK;  // an empty list; the next save writes a sound file
    case StoreFileState::Unreadable:
        return error;
    case StoreFileState::Loaded:
        break;
    }
    ComPtr<IXMLDOMNode> root;
    if (doc.SelectNode(nullptr, kRoot, root) != S_OK)
        return S_FALSE;  // not our file: reads as empty, must not be replaced
    // Only `ver` children of the root count, in document order; XSL patterns
    // index from 0.
    for (int i = 0;; ++i) {
        ComPtr<IXMLDOMNode> node;
        if (doc.SelectNode(root.Get(), platform::FormatW(L"ver[%d]", i), node) != S_OK)
            break;
        WString text;
        if (FAILED(hr = XmlDocument::NodeText(node.Get(), text)))
            return hr;
        m_versions.push_back(text);
    }
    return S_OK;
}

HRESULT CLibSkippedVersions::Save()
{
    XmlDocument doc;
    HRESULT hr = doc.Create();
    if (SUCCEEDED(hr))
        hr = doc.AppendDeclaration();
    ComPtr<IXMLDOMElement> rootElement;
    if (SUCCEEDED(hr))
        hr = doc.AppendElement(nullptr, kRoot, &rootElement);
    ComPtr<IXMLDOMNode> root;
    if (SUCCEEDED(hr))
        hr = rootElement.As(IID_IXMLDOMNode, root);
    for (const WString& version : m_versions) {
        if (FAILED(hr))
            break;
        hr = doc.AppendTextElement(root.Get(), L"ver", version);
    }
    if (SUCCEEDED(hr))
        hr = doc.SaveReplacing(m_path);
    return hr;
}

HRESULT CLibSkippedVersions::Add(const WString& version)
{
    platform::ScopedComInit com;
    if (!com.Usable())
        return com.Failure();
    ScopedLock hold(m_lock);
    const HRESULT hr = Load();
    if (hr != S_OK)
        return FAILED(hr) ? hr : HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
    m_versions.push_back(version);
    return Save();
}

HRESULT CLibSkippedVersions::Clear()
{
    platform::ScopedComInit com;
    if (!com.Usable())
        return com.Failure();
    ScopedLock hold(m_lock);
    m_versions.clear();
    return Save();
}

HRESULT CLibSkippedVersions::Read(std::vector<WString>& out)
{
    platform::ScopedComInit com;
    if (!com.Usable())
        return com.Failure();
    ScopedLock hold(m_lock);
    const HRESULT hr = Load();
    if (FAILED(hr))
        return hr;
    out = m_versions;
    return S_OK;
}
