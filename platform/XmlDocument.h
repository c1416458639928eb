// A fresh MSXML DOM document per operation, with the few building and
// reading steps the library's XML files need, the one-pass read of a file,
// and the replace-by-rename save.
#pragma once

#include <string>
#include <vector>
#include <windows.h>
#include <msxml.h>

#include "platform/Com.h"
#include "platform/WideString.h"

namespace platform {

// What reading an XML file found.
enum class XmlFileState {
    Loaded,      // the document holds the file's content
    Missing,     // no such file
    Malformed,   // read completely, but it does not parse (an empty file too)
    Unreadable,  // exists but is not to be read: held open, no access, a document type declared
};

// What loading answers for a document that declares a document type
// (ERROR_INVALID_DATA as an HRESULT).
const HRESULT kDocumentTypeRefused = static_cast<HRESULT>(0x8007000DL);

// Every document is parsed with document type declarations refused and
// external resources never resolved or fetched: no entity of a document can
// name a file or URL that the parser would then read, or expand without
// bound. A document that declares one does not load (kDocumentTypeRefused).
class XmlDocument {
public:
    // Creates the version-independent DOMDocument, told to resolve nothing
    // and validate nothing; COM must be usable on the calling thread. Every
    // other call fails with E_POINTER until this works.
    HRESULT Create();

    // Reads the file's bytes once and parses exactly those bytes, so that
    // the answer always describes one state of the file: a file that another
    // program holds open for writing is Unreadable, never half of it taken
    // for Malformed. A file that declares a document type is Unreadable
    // too: the library never writes one, so the file is not its own. `error`
    // receives why an Unreadable file could not be read. Only Missing and
    // Malformed may be answered with a fresh file.
    XmlFileState LoadFile(const WString& path, HRESULT* error = nullptr);

    // Parses a document's bytes (its encoding as the declaration or a
    // byte-order mark says) or its text. S_OK when it parsed; anything else
    // (S_FALSE, kDocumentTypeRefused and errors alike) means it did not.
    HRESULT LoadBytes(const std::string& bytes);
    HRESULT LoadXml(const WString& text);

    // Writes the document to a temporary file beside `path`, checks that the
    // file parses back, and moves it over the old file, so that a failed save
    // leaves the old file as it was and no save ever leaves a file the
    // library cannot read. Returns the HRESULT of the first step that failed
    // (ERROR_INVALID_DATA for bytes that do not parse back).
    HRESULT SaveReplacing(const WString& path);

    // The declaration <?xml version='1.0' encoding='utf-8'?>, appended first.
    HRESULT AppendDeclaration();

    // Appends a new element `name` to `parent` (the document when null) and
    // hands back the new node, for the children to be appended to it.
    HRESULT AppendElement(IXMLDOMNode* parent, const WString& name, ComPtr<IXMLDOMNode>* out = nullptr);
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

    // The element children of `parent` in document order, found in one pass
    // over its children; only those named exactly `name` when it is given.
    // Walking needs no selection pattern, so any name is safe here.
    static HRESULT ElementChildren(IXMLDOMNode* parent, const wchar_t* name, std::vector<ComPtr<IXMLDOMNode>>& out);
    // The first element child of `parent` named exactly `name`: S_OK and the
    // node, S_FALSE when there is none.
    static HRESULT FirstElementChild(IXMLDOMNode* parent, const WString& name, ComPtr<IXMLDOMNode>& out);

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
