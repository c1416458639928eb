#include "launcher/HowToInstall.h"

#include <windows.h>
#include <msxml.h>
#include <shlwapi.h>

#include "platform/Com.h"

using platform::Bstr;
using platform::ComPtr;
using platform::Variant;

int ReadHowToInstall2(const std::wstring& settingsPath)
{
    ComPtr<IXMLDOMDocument> document;
    if (FAILED(CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_ALL, IID_IXMLDOMDocument,
                                reinterpret_cast<void**>(document.Out()))))
        return 0;
    Variant source;
    *source.Get() = Variant::MakeBstr(settingsPath);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    // Only S_OK counts: a missing or malformed file gives S_FALSE.
    if (document->load(*source.Get(), &loaded) != S_OK)
        return 0;
    Bstr path(L"Settings/HowToInstall2");
    ComPtr<IXMLDOMNode> node;
    if (document->selectSingleNode(path.Get(), node.Out()) != S_OK || !node)
        return 0;
    Variant value;
    if (node->get_nodeTypedValue(value.Get()) != S_OK || value.Value().vt != VT_BSTR)
        return 0;
    return StrToIntW(value.Text().c_str());
}
