#include "engine/stores/XmlStore.h"

#include <string>

#include "platform/Handle.h"
#include "engine/settings/DataFolder.h"

using platform::ComPtr;
using platform::UniqueHandle;
using platform::WString;
using platform::XmlDocument;
using platform::XmlFileState;

namespace {

// The empty store as the DOM document would write it.
std::string EmptyDocumentBytes(const wchar_t* rootName)
{
    return "<?xml version='1.0' encoding='utf-8'?>\r\n<" + platform::WideToUtf8(rootName) + "/>\r\n";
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
        CreateFileIfMissing(m_path, EmptyDocumentBytes(rootName));
}

HRESULT XmlStore::LoadLocked(XmlDocument& doc, ComPtr<IXMLDOMNode>& root, Content& content)
{
    HRESULT hr = doc.Create();
    if (FAILED(hr))
        return hr;
    HRESULT error = S_OK;
    switch (doc.LoadFile(m_path, &error)) {
    case XmlFileState::Missing:
    case XmlFileState::Malformed:
        content = Content::Replaceable;
        return S_OK;
    case XmlFileState::Unreadable:
        return error;
    case XmlFileState::Loaded:
        break;
    }
    hr = XmlDocument::FirstElementChild(doc.Root(), m_rootName, root);
    if (FAILED(hr))
        return hr;
    content = hr == S_OK ? Content::Root : Content::Foreign;
    return S_OK;
}

HRESULT XmlStore::NewDocument(XmlDocument& doc, ComPtr<IXMLDOMNode>& root) const
{
    HRESULT hr = doc.Create();
    if (SUCCEEDED(hr))
        hr = doc.AppendDeclaration();
    if (SUCCEEDED(hr))
        hr = doc.AppendElement(nullptr, m_rootName, &root);
    return hr;
}

HRESULT XmlStore::SaveLocked(XmlDocument& doc) const
{
    return doc.SaveReplacing(m_path);
}

HRESULT XmlStore::ClearLocked()
{
    XmlDocument doc;
    ComPtr<IXMLDOMNode> root;
    Content content = Content::Replaceable;
    HRESULT hr = LoadLocked(doc, root, content);
    if (FAILED(hr))
        return hr;
    XmlDocument empty;
    hr = NewDocument(empty, root);
    if (SUCCEEDED(hr))
        hr = SaveLocked(empty);
    return hr;
}
