#include "engine/net/ManifestSnapshot.h"

#include <algorithm>

#include "platform/Com.h"
#include "engine/module/Callbacks.h"
#include "engine/net/Manifest.h"
#include "engine/settings/LibSettings.h"

using platform::WString;

namespace {

// The document text of a manifest body: from its first "<" (a byte-order
// mark or other text before it is skipped) up to its first zero byte.
WString ManifestText(const std::string& body)
{
    const size_t end = std::min(body.find('\0'), body.size());
    const size_t start = body.find('<');
    if (start == std::string::npos || start >= end)
        return WString();
    return platform::Utf8ToWide(body.data() + start, end - start);
}

// The first child element of `parent` named exactly `name`, in document
// order: S_OK and the node, S_FALSE when there is none. The manifest is
// searched by walking it rather than with a selection pattern, because
// MSXML's pattern parser crashes the process on some plain names ("and",
// "or").
HRESULT FirstChildElement(IXMLDOMNode* parent, const WString& name, platform::ComPtr<IXMLDOMNode>& out)
{
    platform::ComPtr<IXMLDOMNode> child;
    HRESULT hr = parent->get_firstChild(child.Out());
    while (hr == S_OK && child) {
        DOMNodeType type = NODE_INVALID;
        platform::Bstr childName;
        if (child->get_nodeType(&type) == S_OK && type == NODE_ELEMENT &&
            child->get_nodeName(childName.Out()) == S_OK && childName.Text() == name) {
            out = std::move(child);
            return S_OK;
        }
        platform::ComPtr<IXMLDOMNode> next;
        hr = child->get_nextSibling(next.Out());
        child = std::move(next);
    }
    return FAILED(hr) ? hr : S_FALSE;
}

}  // namespace

bool ManifestSnapshot::Fetch()
{
    std::string body;
    if (!FetchManifest(body))
        return false;
    return Parse(body);
}

bool ManifestSnapshot::Parse(const std::string& body)
{
    m_parsed = false;
    if (FAILED(m_document.Create()))
        return false;
    if (m_document.LoadXml(ManifestText(body)) != S_OK) {
        CallOnError(ERROR_BAD_CONFIGURATION);
        return false;
    }
    m_parsed = true;
    return true;
}

bool ManifestSnapshot::Tag(const WString& tagName, VARIANT* value) const
{
    if (!m_parsed || !value || !platform::IsPlainXmlName(tagName))
        return false;
    const WString lang = g_settings.GetLanguage();
    const WString section = L"L" + lang;
    if (!lang.empty() && !platform::IsPlainXmlName(section))
        return false;

    platform::ComPtr<IXMLDOMNode> root, sectionNode, node;
    if (FirstChildElement(m_document.Root(), L"Vantrel", root) != S_OK)
        return false;
    HRESULT found = S_FALSE;
    if (!lang.empty() && FirstChildElement(root.Get(), section, sectionNode) == S_OK)
        found = FirstChildElement(sectionNode.Get(), tagName, node);
    if (found != S_OK)
        found = FirstChildElement(root.Get(), tagName, node);
    if (found != S_OK)
        return false;
    VARIANT typed;
    VariantInit(&typed);
    if (node->get_nodeTypedValue(&typed) != S_OK) {
        VariantClear(&typed);
        return false;
    }
    *value = typed;
    return true;
}

bool ManifestSnapshot::TagText(const WString& tagName, WString& text) const
{
    platform::Variant value;
    if (!Tag(tagName, value.Get()))
        return false;
    if (value.Value().vt != VT_BSTR && FAILED(VariantChangeType(value.Get(), value.Get(), 0, VT_BSTR)))
        return false;
    text = value.Text();
    return true;
}
