#include "engine/stores/SkippedVersions.h"

#include "platform/Com.h"
#include "platform/XmlDocument.h"
#include "platform/XmlText.h"

using platform::ComPtr;
using platform::WString;
using platform::XmlDocument;

CLibSkippedVersions::CLibSkippedVersions() : XmlStore(L"SkippedVersions.xml", L"SkippedVersions") {}

HRESULT CLibSkippedVersions::LoadVersionsLocked(std::vector<WString>& versions)
{
    versions.clear();
    XmlDocument doc;
    ComPtr<IXMLDOMNode> root;
    Content content = Content::Replaceable;
    HRESULT hr = LoadLocked(doc, root, content);
    if (FAILED(hr) || content == Content::Replaceable)
        return hr;  // nothing readable: an empty list, and the next save writes a sound file
    if (content == Content::Foreign)
        return S_FALSE;
    // Only `ver` children of the root count, in document order: one pass.
    std::vector<ComPtr<IXMLDOMNode>> nodes;
    if (FAILED(hr = XmlDocument::ElementChildren(root.Get(), L"ver", nodes)))
        return hr;
    versions.reserve(nodes.size());
    for (const ComPtr<IXMLDOMNode>& node : nodes) {
        WString text;
        if (FAILED(hr = XmlDocument::NodeText(node.Get(), text)))
            return hr;
        versions.push_back(std::move(text));
    }
    return S_OK;
}

HRESULT CLibSkippedVersions::SaveVersionsLocked(const std::vector<WString>& versions)
{
    XmlDocument doc;
    ComPtr<IXMLDOMNode> root;
    HRESULT hr = NewDocument(doc, root);
    for (const WString& version : versions) {
        if (FAILED(hr))
            return hr;
        hr = doc.AppendTextElement(root.Get(), L"ver", version);
    }
    if (SUCCEEDED(hr))
        hr = SaveLocked(doc);
    return hr;
}

HRESULT CLibSkippedVersions::Add(const WString& version)
{
    if (!platform::IsXmlText(version))
        return E_INVALIDARG;  // the file could not carry it: nothing changes
    return Locked([&] {
        std::vector<WString> versions;
        const HRESULT hr = LoadVersionsLocked(versions);
        if (hr != S_OK)
            return FAILED(hr) ? hr : HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
        versions.push_back(version);
        return SaveVersionsLocked(versions);
    });
}

HRESULT CLibSkippedVersions::Clear()
{
    return Locked([&] { return ClearLocked(); });
}

HRESULT CLibSkippedVersions::Read(std::vector<WString>& out)
{
    return Locked([&] {
        std::vector<WString> versions;
        const HRESULT hr = LoadVersionsLocked(versions);
        if (FAILED(hr))
            return hr;
        out = std::move(versions);
        return S_OK;
    });
}
