#include "engine/net/ManifestSnapshot.h"

#include <algorithm>

#include "platform/Com.h"
#include "engine/host/Callbacks.h"
#include "engine/net/ManifestFetch.h"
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
    // A document that declares a type does not count as parsing either.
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

    // The manifest is searched by walking it rather than with a selection
    // pattern, because MSXML's pattern parser crashes the process on some
    // plain names ("and", "or").
    using platform::XmlDocument;
    platform::ComPtr<IXMLDOMNode> root, sectionNode, node;
    if (XmlDocument::FirstElementChild(m_document.Root(), L"Vantrel", root) != S_OK)
        return false;
    HRESULT found = S_FALSE;
    if (!lang.empty() && XmlDocument::FirstElementChild(root.Get(), section, sectionNode) == S_OK)
        found = XmlDocument::FirstElementChild(sectionNode.Get(), tagName, node);
    if (found != S_OK)
        found = XmlDocument::FirstElementChild(root.Get(), tagName, node);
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
