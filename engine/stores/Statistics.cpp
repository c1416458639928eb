#include "engine/stores/Statistics.h"

#include "platform/Com.h"
#include "platform/XmlDocument.h"
#include "platform/XmlText.h"

using platform::ComPtr;
using platform::WString;
using platform::XmlDocument;
using Record = CLibStatistics::Record;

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

// Every element child of the root is a record, in document order; none for
// a file without the store's root.
HRESULT ReadRecords(IXMLDOMNode* root, std::vector<Record>& records)
{
    records.clear();
    if (!root)
        return S_OK;
    std::vector<ComPtr<IXMLDOMNode>> nodes;
    const HRESULT hr = XmlDocument::ElementChildren(root, nullptr, nodes);
    if (FAILED(hr))
        return hr;
    records.reserve(nodes.size());
    for (const ComPtr<IXMLDOMNode>& node : nodes)
        records.push_back(Record{RecordField(node.Get(), L"tag"), RecordField(node.Get(), L"val")});
    return S_OK;
}

void AppendRecord(const Record& record, std::string& out)
{
    out += "<Node><tag>";
    platform::AppendXmlText(record.tag, out);
    out += "</tag><val>";
    platform::AppendXmlText(record.value, out);
    out += "</val></Node>\r\n";
}

}  // namespace

CLibStatistics::CLibStatistics() : XmlStore(L"Statistics.xml", L"Statistics") {}

HRESULT CLibStatistics::RefreshRecordsLocked()
{
    return RefreshLocked([this](IXMLDOMNode* root) { return ReadRecords(root, m_records); });
}

HRESULT CLibStatistics::WriteRecordsLocked(const std::vector<Record>& records)
{
    std::string body;
    for (const Record& record : records)
        AppendRecord(record, body);
    return WriteLocked(body);
}

HRESULT CLibStatistics::ResetFile()
{
    return Locked([&] {
        HRESULT hr = RefreshRecordsLocked();
        if (SUCCEEDED(hr))
            hr = WriteRecordsLocked({});
        if (SUCCEEDED(hr)) {
            m_records.clear();
            ++m_resets;
        }
        return hr;
    });
}

bool CLibStatistics::AddRecord(const WString& tag, const WString& value)
{
    if (!platform::IsXmlText(tag) || !platform::IsXmlText(value))
        return false;  // the file could not carry it: nothing changes
    const HRESULT result = Locked([&] {
        HRESULT hr = RefreshRecordsLocked();
        if (FAILED(hr))
            return hr;  // busy or not readable: never overwritten
        if (ContentLocked() == Content::Foreign)
            return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);  // another program's file
        // Kept as the file will give it back.
        std::string markup;
        AppendRecord(Record{tag, value}, markup);
        std::vector<Record> added;
        if (FAILED(hr = ReadBackLocked(markup, [&](IXMLDOMNode* root) { return ReadRecords(root, added); })))
            return hr;
        if (added.size() != 1)
            return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
        // A missing or unparsable file: nothing readable is lost, and the
        // store starts again from no records.
        const bool replacing = ContentLocked() == Content::Replaceable;
        m_records.push_back(std::move(added.front()));
        hr = WriteRecordsLocked(m_records);
        if (FAILED(hr)) {
            m_records.pop_back();  // the file is as it was
            return hr;
        }
        if (replacing)
            ++m_resets;
        return S_OK;
    });
    return result == S_OK;
}

HRESULT CLibStatistics::ReadAll(std::vector<WString>& tags, std::vector<WString>& values, unsigned long* resetMark)
{
    return Locked([&] {
        if (resetMark)
            *resetMark = m_resets;
        const HRESULT hr = RefreshRecordsLocked();
        if (FAILED(hr))
            return hr;
        if (ContentLocked() != Content::Root)
            return S_FALSE;
        std::vector<WString> readTags;
        std::vector<WString> readValues;
        for (const Record& record : m_records) {
            readTags.push_back(record.tag);
            readValues.push_back(record.value);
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
        HRESULT hr = RefreshRecordsLocked();
        if (FAILED(hr))
            return hr;
        if (ContentLocked() != Content::Root)
            return S_FALSE;
        const size_t removed = count < m_records.size() ? count : m_records.size();
        std::vector<Record> kept(m_records.begin() + static_cast<std::ptrdiff_t>(removed), m_records.end());
        if (FAILED(hr = WriteRecordsLocked(kept)))
            return hr;  // the file keeps every record
        m_records = std::move(kept);
        return S_OK;
    });
}
