// Reads the two store files the way an outside program would, with its own
// MSXML document, so that tests see what is on disk and not what the
// library's reader makes of it.
#pragma once

#include <msxml.h>
#include <string>
#include <utility>
#include <vector>
#include <windows.h>

#include "tests/support/TestEnv.h"

namespace storefiles {

using Record = std::pair<std::wstring, std::wstring>;

struct ParsedFile {
    bool loaded = false;     // parsed, with the expected root
    std::vector<std::wstring> children;  // element names below the root, in order
    std::vector<std::wstring> texts;     // their texts
    std::vector<Record> records;         // Statistics: tag and val of each child
};

inline std::wstring TextOf(IXMLDOMNode* node)
{
    BSTR text = nullptr;
    std::wstring out;
    if (node && node->get_text(&text) == S_OK && text)
        out.assign(text, SysStringLen(text));
    SysFreeString(text);
    return out;
}

inline std::wstring ChildText(IXMLDOMNode* node, const wchar_t* name)
{
    BSTR pattern = SysAllocString(name);
    IXMLDOMNode* child = nullptr;
    std::wstring out;
    if (node->selectSingleNode(pattern, &child) == S_OK && child) {
        out = TextOf(child);
        child->Release();
    }
    SysFreeString(pattern);
    return out;
}

// Parses `path` and lists the element children of its root `rootName`.
inline ParsedFile ParseStoreFile(const std::wstring& path, const wchar_t* rootName)
{
    ParsedFile parsed;
    testenv::ComScope com;
    IXMLDOMDocument* doc = nullptr;
    if (FAILED(CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_ALL, IID_IXMLDOMDocument,
                                reinterpret_cast<void**>(&doc))))
        return parsed;
    VARIANT source = testenv::TextVariant(path);
    VARIANT_BOOL ok = VARIANT_FALSE;
    IXMLDOMElement* root = nullptr;
    if (doc->load(source, &ok) == S_OK && doc->get_documentElement(&root) == S_OK && root) {
        BSTR name = nullptr;
        root->get_tagName(&name);
        parsed.loaded = name && std::wstring(name) == rootName;
        SysFreeString(name);
        IXMLDOMNode* child = nullptr;
        root->get_firstChild(&child);
        while (parsed.loaded && child) {
            DOMNodeType type = NODE_INVALID;
            child->get_nodeType(&type);
            if (type == NODE_ELEMENT) {
                BSTR childName = nullptr;
                child->get_nodeName(&childName);
                parsed.children.emplace_back(childName ? childName : L"");
                SysFreeString(childName);
                parsed.texts.push_back(TextOf(child));
                parsed.records.emplace_back(ChildText(child, L"tag"), ChildText(child, L"val"));
            }
            IXMLDOMNode* next = nullptr;
            child->get_nextSibling(&next);
            child->Release();
            child = next;
        }
        if (child)
            child->Release();
        root->Release();
    }
    VariantClear(&source);
    doc->Release();
    return parsed;
}

// The texts of a one-dimensional BSTR array, from its lower to its upper bound.
inline std::vector<std::wstring> ArrayTexts(SAFEARRAY* array)
{
    std::vector<std::wstring> out;
    LONG lower = 0;
    LONG upper = -1;
    if (!array || FAILED(SafeArrayGetLBound(array, 1, &lower)) || FAILED(SafeArrayGetUBound(array, 1, &upper)))
        return out;
    for (LONG i = lower; i <= upper; ++i) {
        BSTR text = nullptr;
        SafeArrayGetElement(array, &i, &text);
        out.emplace_back(text ? std::wstring(text, SysStringLen(text)) : std::wstring());
        SysFreeString(text);
    }
    return out;
}

// A store file that declares a document type: an internal entity and an
// external one naming `markerFile` (which holds `marker`) stand in for the
// store's entries. The library never writes such a file.
inline std::string DocumentTypeFile(const std::string& root, const std::string& entryOfEntity,
                                    const std::wstring& markerFile, const std::string& marker)
{
    testenv::WriteBytes(markerFile, marker);
    return "<?xml version='1.0' encoding='utf-8'?><!DOCTYPE " + root + " [<!ENTITY inner 'InternalEntityText'>"
           "<!ENTITY outer SYSTEM '" + testenv::ToUtf8(markerFile) + "'>]><" + root + ">" + entryOfEntity + "</" +
           root + ">";
}

// Holds a file open as another program would, until the scope ends.
class HeldFile {
public:
    HeldFile(const std::wstring& path, DWORD access, DWORD share)
        : m_handle(CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr)) {}
    ~HeldFile()
    {
        if (m_handle != INVALID_HANDLE_VALUE)
            CloseHandle(m_handle);
    }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    bool Held() const { return m_handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_handle;
};

}  // namespace storefiles
