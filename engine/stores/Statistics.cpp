#include "engine/stores/Statistics.h"

#include "platform/Com.h"
#include "platform/XmlDocument.h"
#include "engine/settings/DataFolder.h"
#include "engine/stores/StoreFile.h"

using platform::ComPtr;
using platform::ScopedLock;
using platform::WString;
using platform::XmlDocument;

namespace {

const wchar_t kRoot[] = L"Statistics";
// The empty store as the DOM document would write it.
const char kEmptyDocument[] = "<?xml version='1.0' encoding='utf-8'?>\r\n<Statistics/>\r\n";

// The element children of `root`, the records, in document order.
HRESULT RecordNodes(IXMLDOMNode* root, std::vector<ComPtr<IXMLDOMNode>>& out)
{
    ComPtr<IXMLDOMNode> node;
    HRESULT hr = root->get_firstChild(node.Out());
    while (hr == S_OK && node) {
        DOMNodeType type = NODE_INVALID;
        if (FAILED(hr = node->get_nodeType(&type)))
            return hr;
        ComPtr<IXMLDOMNode> next;
        hr = node->get_nextSibling(next.Out());
        if (type == NODE_ELEMENT)
            out.push_back(std::move(node));
        node = std::move(next);
    }
    return FAILED(hr) ? hr : S_OK;
}

// The text of the record's first child named `name`; empty when it has none.
WString RecordField(const XmlDocument& doc, IXMLDOMNode* record, const wchar_t* name)
{
    ComPtr<IXMLDOMNode> field;
    WString text;
    if (doc.SelectNode(record, name, field) == S_OK)
        XmlDocument::NodeText(field.Get(), text);
    return text;
}

// Loads the file into `doc` and finds its root and records. S_OK with `root`
// and `records` set; S_FALSE when there are no records to find (missing,
// unparsable or foreign file); an error when the file cannot be read now.
HRESULT LoadRecords(const WString& path, XmlDocument& doc, ComPtr<IXMLDOMNode>& root,
                    std::vector<ComPtr<IXMLDOMNode>>& records)
{
    HRESULT hr = doc.Create();
    if (FAILED(hr))
        return hr;
    HRESULT error = S_OK;
    switch (LoadStoreFile(path, doc, &error)) {
    case StoreFileState::Missing:
    case StoreFileState::Malformed:
        return S_FALSE;
    case StoreFileState::Unreadable:
        return error;
    case StoreFileState::Loaded:
        break;
    }
    if (doc.SelectNode(nullptr, kRoot, root) != S_OK)
        return S_FALSE;
    return RecordNodes(root.Get(), records);
}

}  // namespace

CLibStatistics::CLibStatistics()
{
    m_path = DataFilePath(L"Statistics.xml");
    CreateStoreFileIfMissing(m_path, kEmptyDocument);
}

HRESULT CLibStatistics::ResetFileLocked()
{
    ++m_resets;
    XmlDocument doc;
    HRESULT hr = doc.Create();
    if (SUCCEEDED(hr))
        hr = doc.AppendDeclaration();
    if (SUCCEEDED(hr))
        hr = doc.AppendElement(nullptr, kRoot);
    if (SUCCEEDED(hr))
        hr = doc.SaveReplacing(m_path);
    return hr;
}

HRESULT CLibStatistics::ResetFile()
{
    platform::ScopedComInit com;
    if (!com.Usable())
        return com.Failure();
    ScopedLock hold(m_lock);
    return ResetFileLocked();
}

bool CLibStatistics::AddRecord(const WString& tag, const WString& value)
{
    platform::ScopedComInit com;
    if (!com.Usable())
        return false;
    ScopedLock hold(m_lock);

    XmlDocument doc;
    if (FAILED(doc.Create()))
        return false;
    StoreFileState state = LoadStoreFile(m_path, doc);
    if (state == StoreFileState::Missing || state == StoreFileState::Malformed) {
        // Nothing readable is lost: start again from an empty store, once.
        if (FAILED(ResetFileLocked()) || FAILED(doc.Create()))
            return false;
        state = LoadStoreFile(m_path, doc);
    }
    if (state != StoreFileState::Loaded)
        return false;  // busy or not readable: never overwritten

    ComPtr<IXMLDOMNode> root;
    if (doc.SelectNode(nullptr, kRoot, root) != S_OK)
        return false;  // another program's file
    ComPtr<IXMLDOMElement> nodeElement;
    ComPtr<IXMLDOMNode> node;
    if (FAILED(doc.AppendElement(root.Get(), L"Node", &nodeElement)) || FAILED(nodeElement.As(IID_IXMLDOMNode, node)))
        return false;
    if (FAILED(doc.AppendTextElement(node.Get(), L"tag", tag)) ||
        FAILED(doc.AppendTextElement(node.Get(), L"val", value)))
        return false;
    return doc.SaveReplacing(m_path) == S_OK;
}

HRESULT CLibStatistics::ReadAll(std::vector<WString>& tags, std::vector<WString>& values, unsigned long* resetMark)
{
    platform::ScopedComInit com;
    if (!com.Usable())
        return com.Failure();
    ScopedLock hold(m_lock);
    if (resetMark)
        *resetMark = m_resets;

    XmlDocument doc;
    ComPtr<IXMLDOMNode> root;
    std::vector<ComPtr<IXMLDOMNode>> records;
    HRESULT hr = LoadRecords(m_path, doc, root, records);
    if (hr != S_OK)
        return hr;
    std::vector<WString> readTags;
    std::vector<WString> readValues;
    for (const ComPtr<IXMLDOMNode>& record : records) {
        readTags.push_back(RecordField(doc, record.Get(), L"tag"));
        readValues.push_back(RecordField(doc, record.Get(), L"val"));
    }
    tags.insert(tags.end(), readTags.begin(), readTags.end());
    values.insert(values.end(), readValues.begin(), readValues.end());
    return S_OK;
}

HRESULT CLibStatistics::RemoveSentRecords(size_t count, unsigned long resetMark)
{
    platform::ScopedComInit com;
    if (!com.Usable())
        return com.Failure();
    ScopedLock hold(m_lock);
    if (resetMark != m_resets || count == 0)
        return S_FALSE;

    XmlDocument doc;
    ComPtr<IXMLDOMNode> root;
    std::vector<ComPtr<IXMLDOMNode>> records;
    HRESULT hr = LoadRecords(m_path, doc, root, records);
    if (hr != S_OK)
        return hr;
    if (records.size() > count)
        records.resize(count);
    for (const ComPtr<IXMLDOMNode>& record : records) {
        ComPtr<IXMLDOMNode> removed;
        if (FAILED(hr = root->removeChild(record.Get(), removed.Out())))
            return hr;  // nothing saved: the file keeps every record
    }
    return doc.SaveReplacing(m_path);
}
