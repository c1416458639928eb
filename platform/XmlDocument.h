// A fresh MSXML DOM document per operation, with the few building and
// reading steps the library's XML files need, and the replace-by-rename save.
#pragma once

#include <windows.h>
#include <msxml.h>

#include "platform/Com.h"
#include "platform/WideString.h"

namespace platform {

class XmlDocument {
public:
    // Creates the version-independent DOMDocument; COM must be usable on the
    // calling thread. Every other call fails with E_POINTER until this works.
    HRESULT Create();

    // Only S_OK counts as loaded: MSXML answers S_FALSE for a missing, empty
    // or malformed file.
    HRESULT Load(const WString& path);
    HRESULT LoadXml(const WString& text);

    // Writes the document to a temporary file beside `path` and moves it over
    // the old file, so that a failed save leaves the old file as it was.
    // Returns the HRESULT of the first step that failed.
    HRESULT SaveReplacing(const WString& path);

    // The declaration <?xml version='1.0' encoding='utf-8'?>, appended first.
    HRESULT AppendDeclaration();

    // Appends a new element `name` to `parent` (the document when null).
    HRESULT AppendElement(IXMLDOMNode* parent, const WString& name, ComPtr<IXMLDOMElement>* out = nullptr);
    // The same, with the element's text set.
    HRESULT AppendTextElement(IXMLDOMNode* parent, const WString& name, const WString& text);
    // The same, with the integer as the element's typed value.
    HRESULT AppendIntElement(IXMLDOMNode* parent, const WString& name, LONG value);

    // S_OK and the first node matching the XSL pattern `path`, S_FALSE when
    // none does. MSXML may crash on a pattern it does not expect (malformed
    // ones, and even the plain names "and" and "or"), so patterns are built
    // only from the library's own fixed names, never from outside text.
    HRESULT SelectNode(IXMLDOMNode* context, const WString& path, ComPtr<IXMLDOMNode>& out) const;

    // The element's typed value as text (for elements without a data type:
    // their text).
    static HRESULT NodeText(IXMLDOMNode* node, WString& out);

    IXMLDOMDocument* Get() const { return m_document.Get(); }
    IXMLDOMNode* Root() const;  // the document as a node, for selections

private:
    ComPtr<IXMLDOMDocument> m_document;
    ComPtr<IXMLDOMNode> m_documentNode;
};

// Plain XML names only: letters, digits, '_', '-', '.', not starting with a
// digit, '-' or '.'. Names from outside (manifest tags, the language) are
// used only when they pass.
bool IsPlainXmlName(const WString& name);

}  // namespace platform
