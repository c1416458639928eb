#include "engine/stores/SkippedVersions.h"

#include "platform/Com.h"
#include "platform/XmlDocument.h"
#include "platform/XmlText.h"

using platform::ComPtr;
using platform::WString;
using platform::XmlDocument;

namespace {

// The `ver` children of the root, in document order (other children are
// not versions); none for a file without the store's root.
HRESULT ReadVersions(IXMLDOMNode* root, std::vector<WString>& versions)
{
    versions.clear();
    if (!root)
        return S_OK;
    std::vector<ComPtr<IXMLDOMNode>> nodes;
    HRESULT hr = XmlDocument::ElementChildren(root, L"ver", nodes);
    if (FAILED(hr))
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

void AppendVersion(const WString& version, std::string& out)
{
    out += "<ver>";
    platform::AppendXmlText(version, out);
    out += "</ver>\r\n";
}

}  // namespace

CLibSkippedVersions::CLibSkippedVersions() : XmlStore(L"SkippedVersions.xml", L"SkippedVersions") {}

HRESULT CLibSkippedVersions::RefreshVersionsLocked()
{
    return RefreshLocked([this](IXMLDOMNode* root) { return ReadVersions(root, m_versions); });
}

HRESULT CLibSkippedVersions::WriteVersionsLocked(const std::vector<WString>& versions)
{
    std::string body;
    for (const WString& version : versions)
        AppendVersion(version, body);
    return WriteLocked(body);
}

HRESULT CLibSkippedVersions::Add(const WString& version)
{
    if (!platform::IsXmlText(version))
        return E_INVALIDARG;  // the file could not carry it: nothing changes
    return Locked([&] {
        HRESULT hr = RefreshVersionsLocked();
        if (FAILED(hr))
            return hr;  // busy or not readable: never overwritten
        if (ContentLocked() == Content::Foreign)
            return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);  // another program's file
        // Kept as the file will give it back.
        std::string markup;
        AppendVersion(version, markup);
        std::vector<WString> added;
        if (FAILED(hr = ReadBackLocked(markup, [&](IXMLDOMNode* root) { return ReadVersions(root, added); })))
            return hr;
        if (added.size() != 1)
            return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
        m_versions.push_back(std::move(added.front()));
        hr = WriteVersionsLocked(m_versions);
        if (FAILED(hr))
            m_versions.pop_back();  // the file is as it was
        return hr;
    });
}

HRESULT CLibSkippedVersions::Clear()
{
    return Locked([&] {
        HRESULT hr = RefreshVersionsLocked();
        if (SUCCEEDED(hr))
            hr = WriteVersionsLocked({});
        if (SUCCEEDED(hr))
            m_versions.clear();
        return hr;
    });
}

HRESULT CLibSkippedVersions::Read(std::vector<WString>& out)
{
    return Locked([&] {
        const HRESULT hr = RefreshVersionsLocked();
        if (FAILED(hr))
            return hr;
        out = m_versions;  // another program's file reads as empty
        return S_OK;
    });
}
