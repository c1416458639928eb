#include "platform/XmlDocument.h"

#include <objidl.h>

#include "platform/Handle.h"
#include "platform/LastError.h"

namespace platform {

namespace {

// Appends to `out` the element children of `parent` (only those named `name`
// when given), in document order, until `limit` have been found.
HRESULT CollectElementChildren(IXMLDOMNode* parent, const wchar_t* name, size_t limit,
                               std::vector<ComPtr<IXMLDOMNode>>& out)
{
    if (!parent)
        return E_POINTER;
    ComPtr<IXMLDOMNode> child;
    HRESULT hr = parent->get_firstChild(child.Out());
    for (size_t found = 0; hr == S_OK && child && found < limit;) {
        DOMNodeType type = NODE_INVALID;
        if (FAILED(hr = child->get_nodeType(&type)))
            return hr;
        bool wanted = type == NODE_ELEMENT;
        if (wanted && name) {
            Bstr childName;
            if (FAILED(hr = child->get_nodeName(childName.Out())))
                return hr;
            wanted = childName.Text() == name;
        }
        ComPtr<IXMLDOMNode> next;
        hr = child->get_nextSibling(next.Out());
        if (wanted) {
            out.push_back(std::move(child));
            ++found;
        }
        child = std::move(next);
    }
    return FAILED(hr) ? hr : S_OK;
}

// What stands before a document's root element.
enum class Prolog {
    Plain,                 // only the declaration, processing instructions, comments and white space
    DeclaresDocumentType,  // a markup declaration (<!DOCTYPE ...>)
    NotXml,                // anything else: not a document the library reads
};

// Reads the prolog of `length` code units (UTF-16 units, or bytes of an
// encoding that keeps ASCII as it is). Only the ASCII characters of the
// markup matter, and whatever the scan does not recognise counts as NotXml,
// so that the parser never sees a document the scan did not read through.
template <typename Unit>
Prolog ScanProlog(const Unit* text, size_t length)
{
    auto startsWith = [&](size_t at, const char* part) {
        for (; *part; ++part, ++at)
            if (at >= length || static_cast<unsigned>(text[at]) != static_cast<unsigned char>(*part))
                return false;
        return true;
    };
    auto find = [&](size_t from, const char* part) {
        for (size_t at = from; at < length; ++at)
            if (startsWith(at, part))
                return at;
        return length;
    };
    size_t at = 0;
    for (;;) {
        while (at < length && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n'))
            ++at;
        if (at >= length || text[at] != '<')
            return Prolog::NotXml;
        if (startsWith(at, "<?")) {
            at = find(at + 2, "?>") + 2;
        } else if (startsWith(at, "<!--")) {
            at = find(at + 4, "-->") + 3;
        } else if (startsWith(at, "<!")) {
            return Prolog::DeclaresDocumentType;
        } else {
            return Prolog::Plain;
        }
        if (at > length)
            return Prolog::NotXml;  // an instruction or comment that never ends
    }
}

Prolog ScanTextProlog(const WString& text)
{
    const size_t start = !text.empty() && text[0] == 0xFEFF ? 1 : 0;  // a byte-order mark
    return ScanProlog(text.data() + start, text.size() - start);
}

// The bytes' prolog, read in the encoding their start shows: UTF-16 (with or
// without a byte-order mark), else one byte a character (UTF-8, with or
// without its mark, and the other encodings that keep ASCII).
Prolog ScanBytesProlog(const std::string& bytes)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    auto utf16 = [&](size_t from, bool bigEndian) {
        WString units;
        for (size_t at = from; at + 1 < size; at += 2)
            units.push_back(static_cast<wchar_t>(bigEndian ? (data[at] << 8) | data[at + 1]
                                                           : data[at] | (data[at + 1] << 8)));
        return ScanProlog(units.data(), units.size());
    };
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE)
        return utf16(2, false);
    if (size >= 2 && data[0] == 0xFE && data[1] == 0xFF)
        return utf16(2, true);
    if (size >= 2 && data[0] == '<' && data[1] == 0)
        return utf16(0, false);
    if (size >= 2 && data[0] == 0 && data[1] == '<')
        return utf16(0, true);
    const size_t start = size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF ? 3 : 0;
    return ScanProlog(data + start, size - start);
}

// What a load answers for a prolog without parsing: S_OK for a plain one,
// which goes on to the parser.
HRESULT RefuseProlog(Prolog prolog)
{
    switch (prolog) {
    case Prolog::DeclaresDocumentType:
        return kDocumentTypeRefused;
    case Prolog::NotXml:
        return S_FALSE;
    case Prolog::Plain:
        break;
    }
    return S_OK;
}

// After a parse: a document type the scan did not see (an encoding that
// hid it) is refused all the same.
HRESULT RefuseDocumentType(IXMLDOMDocument* document, HRESULT parsed)
{
    if (parsed != S_OK)
        return parsed;
    ComPtr<IXMLDOMDocumentType> type;
    if (document->get_doctype(type.Out()) == S_OK && type)
        return kDocumentTypeRefused;
    return S_OK;
}

// Tells the parser not to resolve external resources, not to validate, and
// (where it knows the property) to refuse document type declarations. Some
// parsers ignore some of these, so the scan above refuses them as well.
HRESULT ProtectFromDocumentTypes(IXMLDOMDocument* document)
{
    HRESULT hr = document->put_resolveExternals(VARIANT_FALSE);
    if (SUCCEEDED(hr))
        hr = document->put_validateOnParse(VARIANT_FALSE);
    if (FAILED(hr))
        return hr;
    // setProperty belongs to the document's second interface, which the
    // headers at hand do not declare: reached by name through its dispatch
    // interface. Older parsers do not know the property; that is no failure.
    ComPtr<IDispatch> dispatch;
    if (FAILED(document->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(dispatch.Out()))))
        return S_OK;
    Bstr method(L"setProperty");
    LPOLESTR names[] = {method.Get()};
    DISPID id = DISPID_UNKNOWN;
    if (FAILED(dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id)))
        return S_OK;
    // Arguments in reverse order: the value, then the name.
    VARIANT arguments[2];
    VariantInit(&arguments[0]);
    arguments[0].vt = VT_BOOL;
    arguments[0].boolVal = VARIANT_TRUE;
    Variant name;
    *name.Get() = Variant::MakeBstr(L"ProhibitDTD");
    arguments[1] = name.Value();
    DISPPARAMS parameters{arguments, nullptr, 2, 0};
    dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters, nullptr, nullptr, nullptr);
    return S_OK;
}

}  // namespace

UniqueHandle OpenXmlFileForReading(const WString& path, HRESULT& failure)
{
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    failure = S_OK;
    if (!file) {
        const DWORD code = GetLastError();
        if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND)
            failure = ErrorResult(code);
    }
    return file;
}

HRESULT ReadFileToEnd(HANDLE file, std::string& bytes)
{
    char buffer[16384];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr))
            return LastErrorResult();
        if (got == 0)
            return S_OK;
        bytes.append(buffer, got);
    }
}

HRESULT XmlDocument::Create()
{
    m_documentNode.Reset();
    m_declared = false;
    HRESULT hr = CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_ALL, IID_IXMLDOMDocument,
                                  reinterpret_cast<void**>(m_document.Out()));
    if (SUCCEEDED(hr))
        hr = ProtectFromDocumentTypes(m_document.Get());
    if (SUCCEEDED(hr))
        hr = m_document.As(IID_IXMLDOMNode, m_documentNode);
    if (FAILED(hr))
        m_document.Reset();
    return hr;
}

IXMLDOMNode* XmlDocument::Root() const
{
    return m_documentNode.Get();
}

XmlFileState XmlDocument::LoadFile(const WString& path, HRESULT* error)
{
    HRESULT ignored = S_OK;
    HRESULT& failure = error ? *error : ignored;
    UniqueHandle file = OpenXmlFileForReading(path, failure);
    if (!file)
        return FAILED(failure) ? XmlFileState::Unreadable : XmlFileState::Missing;
    return LoadOpenFile(file.Get(), failure);
}

XmlFileState XmlDocument::LoadOpenFile(HANDLE file, HRESULT& failure)
{
    std::string bytes;
    if (FAILED(failure = ReadFileToEnd(file, bytes)))
        return XmlFileState::Unreadable;
    const HRESULT hr = LoadBytes(bytes);
    if (hr == S_OK)
        return XmlFileState::Loaded;
    // The bytes are all in memory, so any other answer is about them (MSXML
    // gives S_FALSE, Wine's E_FAIL), except a lack of memory or a document
    // that could not be used at all. A file that declares a document type is
    // not one the library wrote: unreadable to it, but not for replacing.
    if (hr == E_OUTOFMEMORY || hr == E_POINTER || hr == kDocumentTypeRefused) {
        failure = hr;
        return XmlFileState::Unreadable;
    }
    return XmlFileState::Malformed;
}

HRESULT XmlDocument::LoadBytes(const std::string& bytes)
{
    if (!m_document)
        return E_POINTER;
    const HRESULT refused = RefuseProlog(ScanBytesProlog(bytes));
    if (refused != S_OK)
        return refused;
    // The parser reads the bytes from a stream, so it detects their encoding
    // from the declaration as it does for a file.
    ComPtr<IStream> stream;
    HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, stream.Out());
    ULONG written = 0;
    if (SUCCEEDED(hr))
        hr = stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
    LARGE_INTEGER start{};
    if (SUCCEEDED(hr))
        hr = stream->Seek(start, STREAM_SEEK_SET, nullptr);
    if (FAILED(hr))
        return hr == E_POINTER ? E_FAIL : hr;
    Variant source;
    source.Get()->vt = VT_UNKNOWN;
    source.Get()->punkVal = stream.Get();
    stream->AddRef();  // the VARIANT's own reference, released when it is cleared
    VARIANT_BOOL loaded = VARIANT_FALSE;
    hr = m_document->load(source.Value(), &loaded);
    return RefuseDocumentType(m_document.Get(), hr == S_OK && loaded != VARIANT_TRUE ? S_FALSE : hr);
}

HRESULT XmlDocument::LoadXml(const WString& text)
{
    if (!m_document)
        return E_POINTER;
    const HRESULT refused = RefuseProlog(ScanTextProlog(text));
    if (refused != S_OK)
        return refused;
    Bstr source(text);
    VARIANT_BOOL ok = VARIANT_FALSE;
    return RefuseDocumentType(m_document.Get(), m_document->loadXML(source.Get(), &ok));
}

HRESULT XmlDocument::AppendDeclaration()
{
    if (!m_document)
        return E_POINTER;
    m_declared = true;
    return S_OK;
}

HRESULT XmlDocument::AppendElement(IXMLDOMNode* parent, const WString& name, ComPtr<IXMLDOMNode>* out)
{
    if (!m_document)
        return E_POINTER;
    if (!parent)
        parent = m_documentNode.Get();
    Variant type;
    *type.Get() = Variant::MakeI4(NODE_ELEMENT);
    Bstr elementName(name);
    ComPtr<IXMLDOMNode> node;
    HRESULT hr = m_document->createNode(*type.Get(), elementName.Get(), nullptr, node.Out());
    if (FAILED(hr))
        return hr;
    ComPtr<IXMLDOMNode> added;
    hr = parent->appendChild(node.Get(), added.Out());
    if (SUCCEEDED(hr) && out)
        *out = std::move(added);
    return hr;
}

HRESULT XmlDocument::AppendTextElement(IXMLDOMNode* parent, const WString& name, const WString& text)
{
    ComPtr<IXMLDOMNode> element;
    HRESULT hr = AppendElement(parent, name, &element);
    if (FAILED(hr))
        return hr;
    Bstr value(text);
    return element->put_text(value.Get());
}

HRESULT XmlDocument::AppendIntElement(IXMLDOMNode* parent, const WString& name, LONG value)
{
    ComPtr<IXMLDOMNode> element;
    HRESULT hr = AppendElement(parent, name, &element);
    if (FAILED(hr))
        return hr;
    Variant typed;
    *typed.Get() = Variant::MakeI4(value);
    return element->put_nodeTypedValue(*typed.Get());
}

HRESULT XmlDocument::SelectNode(IXMLDOMNode* context, const WString& path, ComPtr<IXMLDOMNode>& out) const
{
    if (!m_document)
        return E_POINTER;
    if (!context)
        context = m_documentNode.Get();
    Bstr pattern(path);
    HRESULT hr = context->selectSingleNode(pattern.Get(), out.Out());
    if (hr == S_OK && !out)
        hr = S_FALSE;
    return hr;
}

HRESULT XmlDocument::NodeText(IXMLDOMNode* node, WString& out)
{
    if (!node)
        return E_POINTER;
    Variant value;
    HRESULT hr = node->get_nodeTypedValue(value.Out());
    if (hr != S_OK)
        return FAILED(hr) ? hr : E_FAIL;
    if (value.Value().vt != VT_BSTR) {
        hr = VariantChangeType(value.Get(), value.Get(), 0, VT_BSTR);
        if (FAILED(hr))
            return hr;
    }
    out = value.Text();
    return S_OK;
}

HRESULT XmlDocument::ElementChildren(IXMLDOMNode* parent, const wchar_t* name, std::vector<ComPtr<IXMLDOMNode>>& out)
{
    return CollectElementChildren(parent, name, static_cast<size_t>(-1), out);
}

HRESULT XmlDocument::FirstElementChild(IXMLDOMNode* parent, const WString& name, ComPtr<IXMLDOMNode>& out)
{
    std::vector<ComPtr<IXMLDOMNode>> found;
    const HRESULT hr = CollectElementChildren(parent, name.c_str(), 1, found);
    if (hr != S_OK)
        return hr;
    if (found.empty())
        return S_FALSE;
    out = std::move(found.front());
    return S_OK;
}

bool IsPlainXmlName(const WString& name)
{
    if (name.empty())
        return false;
    const wchar_t first = name[0];
    if (!IsCharAlphaW(first) && first != L'_')
        return false;
    for (wchar_t c : name) {
        const bool ok = IsCharAlphaW(c) || (c >= L'0' && c <= L'9') || c == L'_' || c == L'-' || c == L'.';
        if (!ok)
            return false;
    }
    return true;
}

}  // namespace platform
