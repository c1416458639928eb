#include "engine/stores/SkippedVersions.h"

#include "platform/Com.h"
#include "platform/XmlDocument.h"
#include "platform/XmlText.h"

using platform::ComPtr;
using platform::WString;
using platform::XmlDocument;

// Only `ver` children of the root are versions, in document order.
struct SkippedVersionFormat {
    static HRESULT Read(IXMLDOMNode* root, std::vector<WString>& versions)
    {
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

    static void Append(const WString& version, std::string& markup)
    {
        markup += "<ver>";
        platform::AppendXmlText(version, markup);
        markup += "</ver>\r\n";
    }
};

CLibSkippedVersions::CLibSkippedVersions() : XmlEntryStore(L"SkippedVersions.xml", L"SkippedVersions") {}

HRESULT CLibSkippedVersions::Add(const WString& version)
{
    if (!platform::IsXmlText(version))
        return E_INVALIDARG;  // the file could not carry it: nothing changes
    return Locked([&] {
        bool replaced = false;
        return AppendLocked(version, replaced);
    });
}

HRESULT CLibSkippedVersions::Clear()
{
    return Locked([&] { return ClearEntriesLocked(); });
}

HRESULT CLibSkippedVersions::Read(std::vector<WString>& out)
{
    return Locked([&] {
        const HRESULT hr = RefreshEntriesLocked();
        if (FAILED(hr))
            return hr;
        out = m_entries;  // another program's file reads as empty
        return S_OK;
    });
}
