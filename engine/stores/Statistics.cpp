#include "engine/stores/Statistics.h"

#include "platform/Com.h"
#include "platform/XmlDocument.h"
#include "platform/XmlText.h"

using platform::ComPtr;
using platform::WString;
using platform::XmlDocument;

namespace {

// The text of the record's first child element named `name`; empty when it
// has none.
WString RecordField(IXMLDOMNode* record, const wchar_t* name)
{
    ComPtr<IXMLDOMNode> field;
    WString text;
    if (XmlDocument::FirstElementChild(record, name, field) == S_OK)
        XmlDocument::NodeText(field.Get(), text);
    return text;
}

}  // namespace

CLibStatistics::CLibStatistics() : XmlStore(L"Statistics.xml", L"Statistics") {}

HRESULT CLibStatistics::LoadRecordsLocked(XmlDocument& doc, ComPtr<IXMLDOMNode>& root,
                                          std::vector<ComPtr<IXMLDOMNode>>& records)
{
    Content content = Content::Replaceable;
    const HRESULT hr = LoadLocked(doc, root, content);
    if (FAILED(hr))
        return hr;
    if (content != Content::Root)
        return S_FALSE;
    return XmlDocument::ElementChildren(root.Get(), nullptr, records);
}

HRESULT CLibStatistics::ResetFile()
{
    return Locked([&] {
        const HRESULT hr = ClearLocked();
        if (SUCCEEDED(hr))
            ++m_resets;
        return hr;
    });
}

bool CLibStatistics::AddRecord(const WString& tag, const WString& value)
{
    if (!platform::IsXmlText(tag) || !platform::IsXmlText(value))
        return false;  // the file could not carry it: nothing changes
    const HRESULT result = Locked([&] {
        XmlDocument doc;
        ComPtr<IXMLDOMNode> root;
        Content content = Content::Replaceable;
        HRESULT hr = LoadLocked(doc, root, content);
        if (FAILED(hr))
            return hr;  // busy or not readable: never overwritten
        if (content == Content::Foreign)
            return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);  // another program's file
        if (content == Content::Replaceable) {
            // Nothing readable is lost: start again from an empty store.
            ++m_resets;
            if (FAILED(hr = NewDocument(doc, root)))
                return hr;
        }
        ComPtr<IXMLDOMNode> node;
        if (FAILED(hr = doc.AppendElement(root.Get(), L"Node", &node)) ||
            FAILED(hr = doc.AppendTextElement(node.Get(), L"tag", tag)) ||
            FAILED(hr = doc.AppendTextElement(node.Get(), L"val", value)))
            return hr;
        return SaveLocked(doc);
    });
    return result == S_OK;
}

HRESULT CLibStatistics::ReadAll(std::vector<WString>& tags, std::vector<WString>& values, unsigned long* resetMark)
{
    return Locked([&] {
        if (resetMark)
            *resetMark = m_resets;
        XmlDocument doc;
        ComPtr<IXMLDOMNode> root;
        std::vector<ComPtr<IXMLDOMNode>> records;
        const HRESULT hr = LoadRecordsLocked(doc, root, records);
        if (hr != S_OK)
            return hr;
        std::vector<WString> readTags;
        std::vector<WString> readValues;
        for (const ComPtr<IXMLDOMNode>& record : records) {
            readTags.push_back(RecordField(record.Get(), L"tag"));
            readValues.push_back(RecordField(record.Get(), L"val"));
        }
        tags.insert(tags.end(), readTags.begin(), readTags.end());
        values.insert(values.end(), readValues.begin(), readValues.end());
        return S_OK;
    });
}

HRESULT CLibStatistics::RemoveSentRecords(size_t count, unsigned long resetMark)
{
    return Locked([&] {
        if (resetMark != m_resets || count == 0)
            return S_FALSE;
        XmlDocument doc;
        ComPtr<IXMLDOMNode> root;
        std::vector<ComPtr<IXMLDOMNode>> records;
        HRESULT hr = LoadRecordsLocked(doc, root, records);
        if (hr != S_OK)
            return hr;
        if (records.size() > count)
            records.resize(count);
        for (const ComPtr<IXMLDOMNode>& record : records) {
            ComPtr<IXMLDOMNode> removed;
            if (FAILED(hr = root->removeChild(record.Get(), removed.Out())))
                return hr;  // nothing saved: the file keeps every record
        }
        return SaveLocked(doc);
    });
}
